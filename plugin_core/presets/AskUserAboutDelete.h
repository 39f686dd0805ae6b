#pragma once

#include <JuceHeader.h>

#include "plugin_core/presets/PluginPresetManager.h"

namespace cmn
{

// "Delete Preset": confirms deleting a user preset. "Ok" closes the question, then loads the
// neighbouring preset, deletes the file and rescans; presets that are not user presets are
// never deleted.
class PluginPresetManager::AskUserAboutDelete : public juce::Component
{
public:
    AskUserAboutDelete(juce::Component* editor, PluginPresetManager* manager, const juce::String& uid);

    juce::String getMessage() const;

    void paint(juce::Graphics&) override;
    void resized() override;

    juce::TextButton okButton { "Ok" };
    juce::TextButton cancelButton { "Cancel" };

private:
    void okClicked();

    juce::WeakReference<juce::Component> editor;
    juce::WeakReference<PluginPresetManager> manager;
    juce::String uid;
    juce::String presetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AskUserAboutDelete)
};

} // namespace cmn
