/*
 * Asks whether to save changes, then moves to the target preset. Yes closes, then saves from the
 * message loop, either directly or by asking for a new name. No moves the combo to the target
 * without saving, and Cancel only closes. AfterSaveCallback runs when the name question ends and
 * selects the target preset if one was written.
 */
#include "plugin_core/presets/AskUserAboutSaveChanges.h"

#include "plugin_core/dialog/FullClientDialog.h"
#include "plugin_core/presets/PresetQuestionLayout.h"

namespace cmn
{

PluginPresetManager::AskUserAboutSaveChanges::AskUserAboutSaveChanges(juce::Component* editorComponent,
                                                                      PluginPresetManager* presetManager,
                                                                      int target, bool asNew)
    : editor(editorComponent),
      manager(presetManager),
      combo(presetManager != nullptr ? presetManager->getCombo() : nullptr),
      targetId(target),
      saveAsNew(asNew)
{
    yesButton.onClick = [this] { yesClicked(); };
    noButton.onClick = [this] { noClicked(); };
    cancelButton.onClick = [this] { FullClientDialog::closeFromContent(this); };

    addAndMakeVisible(yesButton);
    addAndMakeVisible(noButton);
    addAndMakeVisible(cancelButton);
    setSize(600, 180);
}

juce::String PluginPresetManager::AskUserAboutSaveChanges::getMessage() const
{
    return saveAsNew ? "Do you want to save changes as a new preset?" : "Do you want to save changes?";
}

void PluginPresetManager::AskUserAboutSaveChanges::yesClicked()
{
    FullClientDialog::closeFromContent(this);

    juce::MessageManager::callAsync([manager = manager, target = targetId, asNew = saveAsNew]
    {
        auto* m = manager.get();
        if (m == nullptr || m->getCombo() == nullptr)
            return;

        if (asNew)
        {
            juce::ModalComponentManager::Callback* after = nullptr;
            // Only a real target (id 1 or more) gets a follow-up. Its uid is kept so the preset
            // can be found again after the save.
            if (target >= 1)
            {
                PresetInfo info;
                m->getPresetInfo(target, info);
                after = new AfterSaveCallback(manager, info.uid);
            }
            // The name question takes over from here. The target is selected only if
            // AfterSaveCallback learns that a preset was written.
            askPresetName(manager, after);
            return;
        }

        // A failed save has already been reported; the changes stay and nothing else loads.
        if (! m->saveCurrentPreset())
            return;

        if (target > 0)
            m->selectInComboAsync(target);
    });
}

void PluginPresetManager::AskUserAboutSaveChanges::noClicked()
{
    if (auto* c = combo.getComponent(); c != nullptr && targetId > 0)
    {
        // ComboBox::setSelectedId does nothing for the id already shown, so the combo is first
        // cleared without notifying. The selection of targetId that follows is then a real change.
        if (c->getSelectedId() == targetId)
            c->setSelectedId(-1, juce::dontSendNotification);
        if (auto* m = manager.get())
            m->selectInComboAsync(targetId);
        else
            c->setSelectedId(targetId, juce::sendNotificationAsync);
    }
    // No acts at once and only then closes; the new selection itself still arrives asynchronously.
    FullClientDialog::closeFromContent(this);
}

void PluginPresetManager::AskUserAboutSaveChanges::paint(juce::Graphics& g)
{
    PresetQuestionLayout::paintQuestion(g, getWidth(), getHeight(), getMessage(), 1, 0.0f);
}

void PluginPresetManager::AskUserAboutSaveChanges::resized()
{
    PresetQuestionLayout::layoutButtons(getWidth(), getHeight(), 15, { &yesButton, &noButton, &cancelButton });
}

//==============================================================================
PluginPresetManager::AfterSaveCallback::AfterSaveCallback(juce::WeakReference<PluginPresetManager> presetManager,
                                                          const juce::String& uid)
    : manager(std::move(presetManager)), targetUid(uid)
{
}

void PluginPresetManager::AfterSaveCallback::modalStateFinished(int result)
{
    auto* m = manager.get();
    // A result below 1 means no preset was written; with that, or with the manager gone, nothing
    // is selected.
    if (result < 1 || m == nullptr)
        return;

    PresetInfo info;
    // The preset is found by its uid and selected by the item id it has now.
    if (m->findPresetByUid(targetUid, info))
        m->selectInComboAsync(info.itemId);
}

} // namespace cmn
