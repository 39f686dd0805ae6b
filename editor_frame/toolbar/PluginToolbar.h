#pragma once

#include <JuceHeader.h>

#include <memory>

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "plugin_core/presets/PluginPresetCombo.h"

namespace cmn
{

class PluginEditor;

// The band across the top of the editor: the preset combo box in the middle and icon buttons
// for the main menu, undo and redo, saving presets, A/B switch and sync, stepping through and
// deleting presets, the standalone host's input-muted indicator and the online help.
class PluginToolbar : public juce::Component, private juce::ChangeListener
{
public:
    // Draws the input-muted indicator's red rounded background.
    class InputMutedButtonLF : public PluginLookAndFeel
    {
    public:
        void drawDrawableButton(juce::Graphics&, juce::DrawableButton&, bool isMouseOverButton,
                                bool isButtonDown) override;
    };

    explicit PluginToolbar(PluginEditor& editor);
    ~PluginToolbar() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    PluginPresetCombo& getPresetCombo() noexcept { return *presetCombo; }
    juce::DrawableButton& getMenuButton() noexcept { return *menuButton; }
    juce::DrawableButton& getUndoButton() noexcept { return *undoButton; }
    juce::DrawableButton& getRedoButton() noexcept { return *redoButton; }
    juce::DrawableButton& getSyncButton() noexcept { return *syncButton; }
    juce::DrawableButton& getAButton() noexcept { return *aButton; }
    juce::DrawableButton& getBButton() noexcept { return *bButton; }
    juce::DrawableButton& getPreviousButton() noexcept { return *previousButton; }
    juce::DrawableButton& getNextButton() noexcept { return *nextButton; }
    juce::DrawableButton& getDeleteButton() noexcept { return *deleteButton; }
    juce::DrawableButton& getSaveButton() noexcept { return *saveButton; }
    juce::DrawableButton& getSaveAsButton() noexcept { return *saveAsButton; }
    juce::DrawableButton& getInputMutedButton() noexcept { return *inputMutedButton; }
    juce::DrawableButton& getHelpButton() noexcept { return *helpButton; }

    // Re-reads enabled and toggle states from the undo manager, the A/B elements and the
    // preset manager.
    void refreshStates();

    // Whether the A and B elements hold the same state (attribute order ignored).
    bool abStatesEquivalent() const;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

    void switchABState(bool toB);
    void syncABStates();
    void askAboutDelete();
    void stepPreset(int direction);

    std::unique_ptr<PluginPresetCombo> presetCombo;
    PluginEditor& editor;
    std::unique_ptr<juce::DrawableButton> menuButton;
    std::unique_ptr<juce::DrawableButton> undoButton;
    std::unique_ptr<juce::DrawableButton> redoButton;
    std::unique_ptr<juce::DrawableButton> syncButton;
    std::unique_ptr<juce::DrawableButton> aButton;
    std::unique_ptr<juce::DrawableButton> bButton;
    std::unique_ptr<juce::DrawableButton> previousButton;
    std::unique_ptr<juce::DrawableButton> nextButton;
    std::unique_ptr<juce::DrawableButton> deleteButton;
    std::unique_ptr<juce::DrawableButton> saveButton;
    std::unique_ptr<juce::DrawableButton> saveAsButton;
    std::unique_ptr<InputMutedButtonLF> inputMutedLookAndFeel;
    std::unique_ptr<juce::DrawableButton> inputMutedButton;
    std::unique_ptr<juce::DrawableButton> helpButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginToolbar)
};

} // namespace cmn
