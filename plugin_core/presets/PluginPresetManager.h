#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <optional>

#include "plugin_core/presets/PresetFiles.h"
#include "plugin_core/presets/PresetInfo.h"
#include "plugin_core/processor/FlaggedAsyncUpdater.h"

namespace cmn
{

class PluginProcessor;
class PluginPresetCombo;

// Editor-side keeper of presets: an in-memory tree of every preset file in the preset folder
// plus the default state, the combo box and its menu filled from it, loading, saving,
// importing, and the modified mark of the current preset.
//
// Message thread only, except the parameter callbacks, which may come from any thread and
// only request a re-check.
class PluginPresetManager : public juce::AudioProcessorValueTreeState::Listener,
                            public juce::ActionListener,
                            public juce::AudioProcessorParameter::Listener,
                            public FlaggedAsyncUpdater,
                            public juce::ChangeBroadcaster,
                            public juce::ChangeListener
{
public:
    class AskUserAboutSaveChanges;
    class AskUserAboutPresetName;
    class AskUserAboutDelete;
    class AfterSaveCallback;

    PluginPresetManager(PluginProcessor& processor, PluginPresetCombo* combo);
    ~PluginPresetManager() override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void actionListenerCallback(const juce::String& message) override;
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    //==============================================================================
    // The tree
    void rescanPresets();
    // Creates a missing preset folder and unpacks the factory presets into it. An unpack that
    // stopped part-way (a full disk) is finished here at a later call; a finished one is never
    // repeated, so factory presets the user deleted stay deleted.
    void ensurePresetFolder();

    bool findPresetByUid(const juce::String& uid, PresetInfo& info, const juce::XmlElement* parent = nullptr);
    bool findPresetByFile(const juce::String& path, PresetInfo& info, const juce::XmlElement* parent = nullptr);
    bool findPresetByName(const juce::String& name, const juce::XmlElement* parent = nullptr);
    bool getPresetInfo(int itemId, PresetInfo& info, const juce::XmlElement* parent = nullptr);
    int getItemCount() const noexcept { return itemCount; }

    bool loadPreset(int itemId, const juce::XmlElement* parent = nullptr);
    void selectPreset(int itemId);
    void refreshCurrentPresetNode();

    const juce::File& getPresetFolderPath() const noexcept { return presetFolder; }
    const juce::XmlElement& getTree() const noexcept { return tree; }
    PluginProcessor& getProcessor() noexcept { return processor; }
    PluginPresetCombo* getCombo() const noexcept;

    // Sorting of the tree's children: the default state first, "User" folders last, non-empty
    // folders before items and empty folders, then by displayed name (case-insensitive, numbers
    // in natural order), then by file path. Item ids follow this order (numberItems), so the
    // previous and next ids are the neighbours in the combo's list.
    static bool comparePresetNodes(const juce::XmlElement& a, const juce::XmlElement& b);

    //==============================================================================
    // Files
    static std::unique_ptr<juce::XmlElement> makePresetXml(PluginProcessor& processor, const juce::String& uid,
                                                           const juce::String& name);
    static bool writePresetFile(juce::XmlElement& element, const juce::File& target, bool silent);

    // Overwrites the current preset's file with the current state. Returns false, after
    // telling the user, when the file could not be written; true when it was saved; false
    // without a message when there is no current preset in the tree.
    bool saveCurrentPreset();

    // Writes the current state as a new user preset named by `typedName` (subfolders
    // separated by "/"). `callback` (owned from here on) learns 1 when a preset was written and
    // 0 otherwise. Does nothing but delete the callback when the manager is gone.
    static bool savePresetAs(juce::WeakReference<PluginPresetManager> manager, const juce::String& typedName,
                             juce::ModalComponentManager::Callback* callback);

    juce::String makeUniquePresetName(const juce::String& name);
    void filesDropped(const juce::StringArray& paths);

    // Shows the "Save Preset As" question over the editor holding the combo; `callback` is
    // owned from here on and discarded when nothing can be shown.
    static void askPresetName(juce::WeakReference<PluginPresetManager> manager,
                              juce::ModalComponentManager::Callback* callback);

    // Selects `itemId` in the combo with an asynchronous change notification, whose handler then
    // loads it. Until that handler has run, re-checks leave the combo's selection alone, so a
    // re-check queued earlier cannot turn the combo back before the choice is loaded.
    void selectInComboAsync(int itemId);

    // The editor holding the combo, when there is one.
    juce::AudioProcessorEditor* findEditor() const;

    // Upper bound of the attempts to find a free uid for an imported preset.
    static constexpr int maxUidAttempts = 16;

private:
    void requestRecheck();

    // After a preset was loaded or written: makes `uid` the current preset uid, or refreshes the
    // current item when it already is, flushes the parameter state, broadcasts the change and
    // requests a re-check.
    void makePresetCurrent(const juce::String& uid);

    // Where the current preset stands: whether the tree holds it, its item id, the number of
    // items and whether it is a user preset. The toolbar's Previous, Next, Save and Delete
    // follow it.
    struct CurrentPlace
    {
        bool found = false;
        int itemId = 0;
        int itemCount = 0;
        bool isUser = false;

        bool operator==(const CurrentPlace& other) const noexcept
        {
            return found == other.found && itemId == other.itemId && itemCount == other.itemCount
                && isUser == other.isUser;
        }
    };

    // Sends the combo's change broadcast, on which the toolbar refreshes its buttons, whenever
    // the current preset's place differs from the one announced last. Every load, save, delete,
    // import and rescan ends in a re-check, which calls this.
    void announceCurrentPlace();

    // Gives every item a uid of its own. Where files share one (a copied preset file keeps its
    // source's), the first in list order keeps it and each later one is known by a uid made
    // from its own path.
    void makeUidsUnique();

    // Scans `folder` into `parent`. `visited` holds the resolved paths of the folders entered so
    // far, `folder`'s own included.
    void scanFolder(juce::XmlElement& parent, const juce::File& folder, juce::StringArray& visited);
    // Gives every item below `parent` but `defaultItem` its item id and tag name, in the order
    // the combo lists them, counting on from itemCount.
    void numberItems(juce::XmlElement& parent, const juce::XmlElement* defaultItem);
    void fillPresetMenu(const juce::String& currentUid, const juce::XmlElement& parent, int& foundId,
                        juce::PopupMenu* menu);
    juce::XmlElement* findItemByUid(const juce::String& uid, const juce::XmlElement& parent);
    juce::XmlElement* findItemById(int itemId, const juce::XmlElement& parent);
    void fillInfo(const juce::XmlElement& item, PresetInfo& info);

    // Finds the current preset and, when the combo exists, the item has an id and no selection
    // is on its way, selects that id in the combo without notification. Returns whether it got
    // that far; `info` then describes the current preset.
    bool selectCurrentInCombo(PresetInfo& info);

    PluginProcessor& processor;
    std::atomic<bool> recheckPending { false };
    juce::File presetFolder;
    juce::Component::SafePointer<PluginPresetCombo> combo;
    juce::XmlElement tree;
    int itemCount = 0;
    int comboSelectionInFlight = 0;
    std::optional<CurrentPlace> announcedPlace;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PluginPresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginPresetManager)
};

} // namespace cmn
