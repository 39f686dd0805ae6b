// A processor and a small frame editor of the tests' own: the editor calls the frame's hooks
// in the order the product's editor factory does, so the frame is exercised without the
// product's editor.
#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "controls/strip/ControlImageStrip.h"
#include "controls/strip/ParamControlStatic.h"
#include "editor_frame/control_panel/PluginControlPanel.h"
#include "editor_frame/control_panel/PluginControlPanelFrame.h"
#include "editor_frame/editor/PluginEditor.h"
#include "plugin_core/launch/ExternalLauncher.h"
#include "plugin_core/presets/PresetFiles.h"
#include "plugin_core/processor/PluginProcessor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TemporaryHome.h"

namespace frametest
{

using sorvane_test::pumpUntil;

// Lets every message already queued run.
inline void drainMessages(int ms = 20)
{
    sorvane_test::flushMessages(ms);
}

class FrameProcessor : public cmn::PluginProcessor
{
public:
    FrameProcessor()
        : cmn::PluginProcessor([](ParameterLayout& layout) {
              for (auto* id : { "threshold", "ratio", "dry_wet" })
                  layout.add(std::make_unique<juce::AudioParameterFloat>(
                      juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float>(0.0f, 1.0f), 0.5f));
          })
    {
    }

    void handlePrepareToPlay(double, int) override {}
    void handleReleaseResources() override {}
    void handleProcessBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::String getManualUrl() const override { return "https://www.ov-audio.example/doc/ov-sorvane-manual.pdf"; }
    int getLogoResourceId() const override { return 1; }
    juce::String getPresetFileExtension() const override { return ".ovsv_preset"; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool installFactoryPresets(const juce::File& folder, cmn::FactoryPresetWrite) override
    {
        ++factoryInstalls;
        return folder.getChildFile("Factory").createDirectory().wasOk();
    }
    bool hasDamagedFactoryPresets(const juce::File&) override { return false; }

    void startAnalysers(bool keepExisting) override
    {
        ++analyserStarts;
        cmn::PluginProcessor::startAnalysers(keepExisting);
    }
    void stopAnalysers() override
    {
        ++analyserStops;
        if (onStopAnalysers)
            onStopAnalysers();
        cmn::PluginProcessor::stopAnalysers();
    }
    void writeStateToXml(juce::XmlElement& element) override
    {
        if (onWriteState)
            onWriteState();
        cmn::PluginProcessor::writeStateToXml(element);
    }

    int factoryInstalls = 0;
    int analyserStarts = 0;
    int analyserStops = 0;
    std::function<void()> onStopAnalysers;
    std::function<void()> onWriteState;
};

// A knob panel with one lamp placed by its strip's fractions and one control without a strip.
class TestControlPanel : public cmn::PluginControlPanel
{
public:
    explicit TestControlPanel(cmn::PluginEditor& e, const Clock& clock = {}) : cmn::PluginControlPanel(e, clock) {}

    void createControls() override
    {
        auto* lamp = new cmn::ParamControlStatic(editor.getProcessor(),
                                                 new cmn::ControlImageStrip(12, { 0.1, 0.2, 0.3, 0.4 }, { 0, 0, 10, 10 }));
        lamp->setFrame(0);
        controls.add(lamp);
        addAndMakeVisible(lamp);
        auto* bare = new cmn::ParamControlStatic(editor.getProcessor(), nullptr);
        controls.add(bare);
        addAndMakeVisible(bare);
        resized();
    }
    void showContextMenu() override { ++contextMenus; }
    const juce::Image& backgroundPicture() const { return background.getOriginal(); }

    int contextMenus = 0;
};

// The tests' own product editor: what a product adds is only the call sequence of its factory.
class FrameEditor : public cmn::PluginEditor
{
public:
    explicit FrameEditor(cmn::PluginProcessor& p, std::function<cmn::PluginControlPanel*(cmn::PluginEditor&)> makePanel = {})
        : cmn::PluginEditor(p), panelMaker(std::move(makePanel))
    {
        setSize(1500, 870);
        setMainPanel(createMainPanel());
        getMainPanel()->initPanel();
        addAndMakeVisible(*getMainPanel());
        if (auto* panel = createControlPanel())
        {
            setControlPanel(panel);
            setControlPanelFrame(createControlPanelFrame(*this, *panel));
            addAndMakeVisible(*getControlPanelFrame());
        }
        resized();
        setRememberSize(true);
    }

    cmn::PluginControlPanel* createControlPanel() override
    {
        return panelMaker ? panelMaker(*this) : nullptr;
    }

    std::function<cmn::PluginControlPanel*(cmn::PluginEditor&)> panelMaker;
};

// A temporary HOME (the preset folder lives below it), the processor and a frame editor on the
// desktop.
class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = temporaryHome.enter("sorvane_frame_");
        cmn::PresetFileDialogs::askOkCancel = [](const juce::String&, const juce::String&) { return true; };
        cmn::PresetFileDialogs::showWarning = [](const juce::String&, const juce::String&) {};
        processor = std::make_unique<FrameProcessor>();
    }

    void TearDown() override
    {
        if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
            modal->cancelAllModalComponents();
        drainMessages();
        editor.reset();
        drainMessages();
        processor.reset();
        cmn::PresetFileDialogs::askOkCancel = nullptr;
        cmn::PresetFileDialogs::showWarning = nullptr;
        temporaryHome.leave();
    }

    FrameEditor& makeEditor(bool onDesktop = true,
                            std::function<cmn::PluginControlPanel*(cmn::PluginEditor&)> makePanel = {})
    {
        editor = std::make_unique<FrameEditor>(*processor, std::move(makePanel));
        if (onDesktop)
        {
            editor->addToDesktop(0);
            editor->setVisible(true);
        }
        drainMessages();
        return *editor;
    }

    sorvane_test::TemporaryHome temporaryHome;
    juce::File home;
    std::unique_ptr<FrameProcessor> processor;
    std::unique_ptr<FrameEditor> editor;
};

// Records what would be opened outside the program, for the scope of its life.
class RecordingLauncher : public cmn::ExternalLauncher
{
public:
    RecordingLauncher() : scope(*this) {}
    bool open(const juce::String& target) override
    {
        opened.add(target);
        return true;
    }

    juce::StringArray opened;

private:
    ScopedOverride scope;
};

// Renders a component (and its children) the way the window would, without the GL layer.
inline juce::Image snapshot(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}

} // namespace frametest
