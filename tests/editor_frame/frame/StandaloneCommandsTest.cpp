// The menu's standalone command "Audio/MIDI Settings..." with the frame editor inside the
// standalone host's window.
#include "tests/editor_frame/frame/FrameTestSupport.h"

#include "standalone/StndlPluginFrameWnd.h"

#include <cstdlib>

namespace frametest
{
namespace
{

// The holder opens the default audio devices when it is built; keep it off any JACK server
// that other tests started.
const bool jackServerHidden = [] { return setenv("JACK_DEFAULT_SERVER", "sorvane-frame-tests-no-server", 1) == 0; }();

juce::JUCEApplicationBase* makeNoCommandsApplication()
{
    return nullptr;
}

class StandaloneCommands : public FrameFixture
{
protected:
    void TearDown() override
    {
        juce::JUCEApplicationBase::createInstance = nullptr;
        if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
            modal->cancelAllModalComponents();
        drainMessages();
        editor.reset();
        window.reset();
        FrameFixture::TearDown();
    }

    juce::PropertySet settings;
    std::unique_ptr<cmn::StndlPluginFrameWnd> window;
};

TEST_F(StandaloneCommands, AudioSettingsOpenOverTheEditorInsideTheWindow)
{
    ASSERT_TRUE(jackServerHidden);
    juce::JUCEApplicationBase::createInstance = &makeNoCommandsApplication;
    auto& e = makeEditor(false);
    ASSERT_EQ(e.getMenuItems().front().name, "Audio/MIDI Settings...");

    // Outside a standalone window the command does nothing.
    e.selectedRowsChanged(0);
    drainMessages(50);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    window = std::make_unique<cmn::StndlPluginFrameWnd>("OV Sorvane", juce::Colour(0xff0e1621), &settings);
    window->getContentComponent()->addAndMakeVisible(e);
    e.selectedRowsChanged(0);
    cmn::FullClientDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (auto* child : e.getChildren())
            if ((dialog = dynamic_cast<cmn::FullClientDialog*>(child)) != nullptr)
                return true;
        return false;
    }));
    EXPECT_EQ(dialog->getName(), "Audio setup");
    window->getContentComponent()->removeChildComponent(&e);
}

} // namespace
} // namespace frametest
