// The main window and its content: placement from the settings, the editor's size and limits,
// the posted desktop call, the icon and what the window stores when it goes.
#include <gtest/gtest.h>

#include "standalone/HostIntegration.h"
#include "standalone/StndlPluginClientWnd.h"
#include "standalone/StndlPluginFrameWnd.h"
#include "standalone/StndlPluginApp.h"
#include "standalone/SettingsComponent.h"
#include "tests/standalone/support/FakeAudioDevice.h"
#include "tests/support/MessagePump.h"

namespace
{

std::unique_ptr<cmn::StndlPluginFrameWnd> makeWindow(juce::PropertySet& settings)
{
    return std::make_unique<cmn::StndlPluginFrameWnd>("OV Sorvane", juce::Colour(0xff0e1621), &settings);
}

// The expected limits are the editor's content limits, 320 by 200 up to 1200 by 900, each grown by
// the window's content border; a border of 8 pixels on the left and the right would give a minimum
// window width of 336.
TEST(StndlPluginFrameWnd, ShowsTheEditorAndTakesItsSizeLimits)
{
    juce::PropertySet settings;
    auto window = makeWindow(settings);

    auto* content = dynamic_cast<cmn::StndlPluginClientWnd*>(window->getContentComponent());
    ASSERT_NE(content, nullptr);
    auto* editor = content->getEditor();
    ASSERT_NE(editor, nullptr);
    // The content shows the processor's active editor itself, so the window does not get a second
    // editor of its own.
    EXPECT_EQ(editor, window->getPluginHolder()->processor->getActiveEditor());
    EXPECT_EQ(content->getLocalBounds(), editor->getBounds());
    // 480 is the width the editor starts with in these tests, before anything resizes it.
    EXPECT_EQ(content->getWidth(), 480);
    EXPECT_TRUE(window->isResizable());
    EXPECT_TRUE(window->isUsingNativeTitleBar());

    // The border is read from the window rather than assumed, so the sums below hold whatever
    // frame the native title bar brings.
    const auto border = window->getContentComponentBorder();
    auto* limits = window->getConstrainer();
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->getMinimumWidth(), 320 + border.getLeftAndRight());
    EXPECT_EQ(limits->getMinimumHeight(), 200 + border.getTopAndBottom());
    EXPECT_EQ(limits->getMaximumWidth(), 1200 + border.getLeftAndRight());
    EXPECT_EQ(limits->getMaximumHeight(), 900 + border.getTopAndBottom());

    // The editor changing size takes the content and the window with it.
    editor->setSize(600, 320);
    // The content follows the editor exactly, and the window adds only its border, 600 plus the
    // left and right border.
    EXPECT_EQ(content->getWidth(), 600);
    EXPECT_EQ(content->getHeight(), 320);
    EXPECT_EQ(window->getWidth(), 600 + border.getLeftAndRight());

    // Resizing the window lays the editor over the content, within the editor's limits.
    window->setSize(5000, 5000);
    // Asked for 5000 by 5000, the window is held to its limits, so the editor ends no larger than
    // 1200 by 900.
    EXPECT_LE(editor->getWidth(), 1200);
    EXPECT_LE(editor->getHeight(), 900);
}

TEST(StndlPluginFrameWnd, ReachesTheDesktopThroughThePostedCall)
{
    juce::PropertySet settings;
    auto window = makeWindow(settings);
    // Creating the window does not put it on the desktop, so this check has to come before any
    // message is handled.
    EXPECT_FALSE(window->isOnDesktop());

    window->setVisible(true);
    // The message loop must run before the call that setVisible posts takes effect; after that the
    // window has both a desktop place and a native peer.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return window->isOnDesktop() && window->getPeer() != nullptr; }));
    EXPECT_TRUE(window->isShowing());
}

TEST(StndlPluginFrameWnd, WindowIconIsTheProductLogo)
{
    // Loads the embedded image the window uses as its icon; it must decode and be 256 pixels
    // square.
    const auto logo = cmn::host::loadEmbeddedImage(1);
    ASSERT_TRUE(logo.isValid());
    EXPECT_EQ(logo.getWidth(), 256);
    EXPECT_EQ(logo.getHeight(), 256);
}

TEST(StndlPluginFrameWnd, OpensAtTheStoredPositionAndStoresItOnClose)
{
    juce::PropertySet settings;
    settings.setValue("posX", 130);
    settings.setValue("posY", 140);
    // Stored as false so that, once the window has gone, the holder's rewrite of the flag as "0"
    // can be seen.
    settings.setValue("shouldMuteInput", false);

    {
        auto window = makeWindow(settings);
        // The stored position becomes the window's top-left at construction, before the window is
        // ever shown.
        EXPECT_EQ(window->getPosition(), juce::Point<int>(130, 140));
        // The window is moved here and then falls out of scope, and 210 and 220 are stored on
        // destruction.
        window->setTopLeftPosition(210, 220);
    }

    EXPECT_EQ(settings.getIntValue("posX"), 210);
    EXPECT_EQ(settings.getIntValue("posY"), 220);
    // The holder went with the window and left its keys behind.
    EXPECT_TRUE(settings.containsKey("audioSetup"));
    EXPECT_EQ(settings.getValue("shouldMuteInput"), "0");
}

TEST(StndlPluginFrameWnd, FirstStartIsCentredOnTheMainDisplay)
{
    juce::PropertySet settings;
    auto window = makeWindow(settings);

    const auto user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // With no stored position the window is centred on the primary display's user area, each half
    // rounded down: a user area starting at 0 and 1920 wide, with a window 500 wide, gives 0 + 960
    // - 250 = 710.
    EXPECT_EQ(window->getX(), user.getX() + user.getWidth() / 2 - window->getWidth() / 2);
    EXPECT_EQ(window->getY(), user.getY() + user.getHeight() / 2 - window->getHeight() / 2);
}

TEST(StndlPluginClientWnd, NotificationClickWithoutTheFrameworkEditorUnmutes)
{
    juce::PropertySet settings;
    auto window = makeWindow(settings);
    auto* content = dynamic_cast<cmn::StndlPluginClientWnd*>(window->getContentComponent());
    ASSERT_NE(content, nullptr);

    // Settings without a mute flag start the input muted, so the click has something to undo.
    ASSERT_TRUE((bool) window->getPluginHolder()->getMuteInputValue().getValue());
    content->notificationAreaClicked();
    EXPECT_FALSE((bool) window->getPluginHolder()->getMuteInputValue().getValue());
}

TEST(StndlPluginFrameWnd, StoredPositionOutOfRangeStillOpensOnTheDisplay)
{
    juce::PropertySet settings;
    settings.setValue("posX", "4294967396"); // would wrap to 100 when read as an int
    settings.setValue("posY", "140");
    auto window = makeWindow(settings);

    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    ASSERT_FALSE(displays.isEmpty());
    const auto user = displays.getReference(displays.size() - 1).userArea;
    // The expected X puts the window's right edge on the right edge of the last display listed. If
    // the window is wider than that display, its left edge sits at the display's left instead: a
    // user area from 1920 to 3840 and a 500-wide window give max(1920, 3340) = 3340.
    EXPECT_EQ(window->getX(), juce::jmax(user.getX(), user.getRight() - window->getWidth()));
}

TEST(StndlPluginFrameWnd, KeepsItsPositionCurrentWhileOnScreen)
{
    juce::PropertySet settings;
    auto window = makeWindow(settings);
    window->setVisible(true);
    // The move is made only once the window is on the desktop, which needs the posted call to have
    // run.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return window->isOnDesktop(); }));

    window->setTopLeftPosition(333, 222);
    // The settings hold the new position straight after the move, while the window still exists.
    EXPECT_EQ(settings.getIntValue("posX"), 333);
    EXPECT_EQ(settings.getIntValue("posY"), 222);
}

TEST(StndlPluginApp, StartWithoutADeviceOpensTheAudioSettings)
{
    juce::PropertySet settings;
    auto window = makeWindow(settings);
    auto* holder = window->getPluginHolder();
    // With a device open there is nothing to offer: the call returns false and no modal component
    // appears.
    ASSERT_NE(sorvane_test::openFakeDevice(holder->deviceManager, 512), nullptr);
    EXPECT_FALSE(cmn::StndlPluginApp::offerAudioSettingsIfNoDevice(*window));
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    holder->deviceManager.closeAudioDevice();
    // With the device closed the call returns true and places the audio settings page inside the
    // editor.
    ASSERT_TRUE(cmn::StndlPluginApp::offerAudioSettingsIfNoDevice(*window));
    auto* content = dynamic_cast<cmn::StndlPluginClientWnd*>(window->getContentComponent());
    ASSERT_NE(content, nullptr);

    // The page sits over the editor, with its notice saying why.
    std::function<cmn::StndlPluginHolder::SettingsComponent*(juce::Component&)> findPage =
        [&](juce::Component& c) -> cmn::StndlPluginHolder::SettingsComponent*
    {
        // Searches depth first from the given component and returns the first settings page it
        // meets, or null if there is none.
        if (auto* page = dynamic_cast<cmn::StndlPluginHolder::SettingsComponent*>(&c))
            return page;
        for (auto* child : c.getChildren())
            if (auto* page = findPage(*child))
                return page;
        return nullptr;
    };
    auto* page = findPage(*content->getEditor());
    ASSERT_NE(page, nullptr);
    // The page's notice opens with the same no-device wording that the holder logs.
    EXPECT_TRUE(page->getDeviceNotice().getText().startsWith("No audio device could be opened"));

    cmn::StndlPluginApp::dismissModalComponents();
    // The page goes only after the message loop has run following the dismissal, so the search is
    // repeated under the pump.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return findPage(*content->getEditor()) == nullptr; }));
}

} // namespace
