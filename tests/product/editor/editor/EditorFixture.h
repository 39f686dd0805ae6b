// The product's processor and editor as the application builds them, on a temporary home (the
// preset folder lives below it) and a display of a chosen size.
#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "plugin_core/presets/PresetFiles.h"
#include "product/editor/ctrl_panel/SorvaneCtrlPanel.h"
#include "product/editor/editor/SorvaneEditor.h"
#include "product/editor/editor/SorvanePanel.h"
#include "product/processor/SorvaneProcessor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PlainParameters.h"
#include "tests/support/ScopedStandalone.h"
#include "tests/support/TemporaryHome.h"

namespace editor_test
{

using Frame = SorvaneEditor::ControlPanelFrameImpl;

// Forwards ms to the support message pump; the default of 20 ms is what most checks wait after a
// change.
inline void drainMessages(int ms = 20)
{
    sorvane_test::flushMessages(ms);
}

using sorvane_test::ScopedStandalone;

class EditorFixture : public ::testing::Test
{
protected:
    // The temporary home is entered first, then the dialog and display hooks are replaced, and
    // only then is the processor made, so whatever it and its editor build sees the test home and
    // hooks.
    void SetUp() override
    {
        home = temporaryHome.enter("sorvane_editor_");
        // Confirmation prompts always answer OK and warnings do nothing, so preset file actions
        // never wait on a user.
        cmn::PresetFileDialogs::askOkCancel = [](const juce::String&, const juce::String&) { return true; };
        cmn::PresetFileDialogs::showWarning = [](const juce::String&, const juce::String&) {};
        // The lambda captures this, so TearDown must clear it before the fixture is destroyed.
        SorvaneEditor::displayAreaSource = [this] { return displayArea; };
        processor = std::make_unique<SorvaneProcessor>();
    }

    // The editor is closed before the processor it was created from is freed, then the static
    // hooks are reset so no later test calls into this fixture, and the home is left last.
    void TearDown() override
    {
        closeEditor();
        processor.reset();
        SorvaneEditor::displayAreaSource = nullptr;
        cmn::PresetFileDialogs::askOkCancel = nullptr;
        cmn::PresetFileDialogs::showWarning = nullptr;
        temporaryHome.leave();
    }

    // createEditor returns the base editor type, so the cast checks it is this product's editor.
    // With onDesktop the editor gets a window peer of its own.
    SorvaneEditor& openEditor(bool onDesktop = false)
    {
        editor.reset(dynamic_cast<SorvaneEditor*>(processor->createEditor()));
        EXPECT_NE(editor, nullptr);
        if (onDesktop)
        {
            editor->addToDesktop(0);
            editor->setVisible(true);
        }
        drainMessages();
        return *editor;
    }

    void closeEditor()
    {
        // Open dialogs are cancelled first, and messages drained before and after the reset, so
        // callbacks from the dialogs or from the editor's destruction run while the processor
        // still exists.
        if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
            modal->cancelAllModalComponents();
        drainMessages();
        editor.reset();
        drainMessages();
    }

    // These accessors cast without a check and need an open editor.
    SorvanePanel& mainPanel() { return *dynamic_cast<SorvanePanel*>(editor->getMainPanel()); }
    SorvaneCtrlPanel& ctrlPanel() { return *dynamic_cast<SorvaneCtrlPanel*>(editor->getControlPanel()); }
    Frame& frame() { return *dynamic_cast<Frame*>(editor->getControlPanelFrame()); }

    void setPlain(const juce::String& id, float value)
    {
        ASSERT_TRUE(sorvane_test::setPlainParameter(*processor, id, value)) << id;
    }

    // The area handed to the editor through displayAreaSource; since the lambda reads it on each
    // call, a test can change it before openEditor.
    juce::Rectangle<int> displayArea { 0, 0, 1920, 1080 };
    sorvane_test::TemporaryHome temporaryHome;
    juce::File home;
    std::unique_ptr<SorvaneProcessor> processor;
    std::unique_ptr<SorvaneEditor> editor;
};

} // namespace editor_test
