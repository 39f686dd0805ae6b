#pragma once

#include <JuceHeader.h>

#include <memory>

#include "plugin_core/presets/PluginPresetManager.h"

namespace cmn
{

// "Save Preset As": asks for the name of a new user preset ("/" separates subfolders). "Ok", or
// Return in the name field, closes the question and then saves; the callback, when there is
// one, goes with the save and learns whether a preset was written. Escape in the field cancels
// as "Cancel" does. Destroyed without an answer, the question deletes the callback without
// calling it.
class PluginPresetManager::AskUserAboutPresetName : public juce::Component
{
public:
    AskUserAboutPresetName(juce::WeakReference<PluginPresetManager> manager, const juce::String& initialName,
                           juce::ModalComponentManager::Callback* callback);

    void paint(juce::Graphics&) override;
    void resized() override;

    juce::Label label;
    juce::TextEditor nameEditor;
    juce::TextButton okButton { "Ok" };
    juce::TextButton cancelButton { "Cancel" };

private:
    void okClicked();

    std::unique_ptr<juce::ModalComponentManager::Callback> callback;
    juce::WeakReference<PluginPresetManager> manager;
    juce::String initialName;
    // Set by the first answer: a Return held down, or a click after Return, saves nothing more
    // while the question is closing.
    bool answered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AskUserAboutPresetName)
};

} // namespace cmn
