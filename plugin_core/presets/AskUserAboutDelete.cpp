/*
 * Confirms and then deletes one user preset. The constructor finds the preset's name for the
 * question, and Cancel only closes. Ok closes, then deletes the file and moves the selection from
 * the message loop.
 */
#include "plugin_core/presets/AskUserAboutDelete.h"

#include "plugin_core/dialog/FullClientDialog.h"
#include "plugin_core/presets/PresetQuestionLayout.h"

namespace cmn
{

PluginPresetManager::AskUserAboutDelete::AskUserAboutDelete(juce::Component* editorComponent,
                                                            PluginPresetManager* presetManager,
                                                            const juce::String& presetUid)
    : editor(editorComponent), manager(presetManager), uid(presetUid)
{
    PresetInfo info;
    // The name stays empty when there is no manager or the uid is not found.
    if (presetManager != nullptr && presetManager->findPresetByUid(uid, info))
        presetName = info.name;

    okButton.onClick = [this] { okClicked(); };
    cancelButton.onClick = [this] { FullClientDialog::closeFromContent(this); };

    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);
    setSize(500, 180);
}

juce::String PluginPresetManager::AskUserAboutDelete::getMessage() const
{
    return juce::String("Do you want to delete preset 'PRS'?").replace("PRS", presetName);
}

void PluginPresetManager::AskUserAboutDelete::okClicked()
{
    FullClientDialog::closeFromContent(this);

    // Only the weak manager and a copy of the uid are captured, since closing deletes this
    // component. The preset is looked up again when the call runs. Nothing happens if the manager
    // is gone or the preset is not a user preset.
    juce::MessageManager::callAsync([manager = manager, presetUid = uid]
    {
        auto* m = manager.get();
        if (m == nullptr)
            return;

        PresetInfo info;
        if (! m->findPresetByUid(presetUid, info) || ! info.isUser)
            return;

        // The file goes first: a preset that could not be deleted stays selected and loaded,
        // and the user is told.
        if (info.file == juce::File() || info.file.isDirectory() || ! info.file.deleteFile())
        {
            if (PresetFileDialogs::showWarning)
                PresetFileDialogs::showWarning("Delete error!",
                                               "Unable to delete file '" + info.file.getFileName() + "'");
            return;
        }

        // Loads the next item, or the previous one when itemId is not below the item count. With
        // 10 items, itemId 3 loads 4 and itemId 10 loads 9.
        const int neighbour = info.itemId < m->getItemCount() ? info.itemId + 1 : info.itemId - 1;
        m->loadPreset(neighbour);
        m->rescanPresets();
    });
}

void PluginPresetManager::AskUserAboutDelete::paint(juce::Graphics& g)
{
    PresetQuestionLayout::paintQuestion(g, getWidth(), getHeight(), getMessage(), 2, 1.0f);
}

void PluginPresetManager::AskUserAboutDelete::resized()
{
    PresetQuestionLayout::layoutButtons(getWidth(), getHeight(), 11, { &okButton, &cancelButton });
}

} // namespace cmn
