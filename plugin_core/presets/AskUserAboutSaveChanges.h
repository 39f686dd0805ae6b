#pragma once

#include <JuceHeader.h>

#include "plugin_core/presets/PluginPresetCombo.h"
#include "plugin_core/presets/PluginPresetManager.h"

namespace cmn
{

// "Preset has changes": the current preset is modified and the user chose another preset.
// "Yes" saves the changes (into the current user preset, or as a new preset when the current
// one is not a user preset) and then loads the chosen one; "No" drops the changes and loads
// it; "Cancel" changes nothing.
class PluginPresetManager::AskUserAboutSaveChanges : public juce::Component
{
public:
    AskUserAboutSaveChanges(juce::Component* editor, PluginPresetManager* manager, int targetId, bool saveAsNew);

    juce::String getMessage() const;

    void paint(juce::Graphics&) override;
    void resized() override;

    juce::TextButton yesButton { "Yes" };
    juce::TextButton noButton { "No" };
    juce::TextButton cancelButton { "Cancel" };

private:
    void yesClicked();
    void noClicked();

    juce::WeakReference<juce::Component> editor;
    juce::WeakReference<PluginPresetManager> manager;
    juce::Component::SafePointer<PluginPresetCombo> combo;
    int targetId = 0;
    bool saveAsNew = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AskUserAboutSaveChanges)
};

// Handed to the name question by "Yes" when the changes go to a new preset: once the new
// preset was written (result 1), selects the preset the user had chosen, found by its uid
// because the rescan after saving renumbers the items.
class PluginPresetManager::AfterSaveCallback : public juce::ModalComponentManager::Callback
{
public:
    AfterSaveCallback(juce::WeakReference<PluginPresetManager> manager, const juce::String& targetUid);
    void modalStateFinished(int result) override;

private:
    juce::WeakReference<PluginPresetManager> manager;
    juce::String targetUid;
};

} // namespace cmn
