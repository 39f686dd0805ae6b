// The preset tree: scanning, sorting, searching, the combo and its menu, loading, selecting and
// the modified mark. Saving and importing are in PluginPresetManagerFiles.cpp.

#include "plugin_core/presets/PluginPresetManager.h"

#include "plugin_core/presets/AskUserAboutSaveChanges.h"
#include "plugin_core/presets/PluginPresetCombo.h"
#include "plugin_core/processor/PluginProcessor.h"
#include "plugin_core/processor/WholeFileWriter.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "plugin_core/resources/SettingsOptions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <vector>

namespace cmn
{

namespace
{
const juce::String unnamedPresetText { "(Unnamed preset)" };

juce::String itemTagName(int itemId)
{
    return "preset" + juce::String(itemId);
}

// The folder's path with every symbolic link resolved, so that two routes to one folder
// compare equal. Falls back to the path itself when it cannot be resolved.
juce::String canonicalPath(const juce::File& folder)
{
    const auto resolved = getResolvedPath(folder);
    return resolved.isNotEmpty() ? resolved : folder.getFullPathName();
}

juce::String displayName(const juce::XmlElement& node)
{
    if (node.hasAttribute(keys::uid))
    {
        const auto name = node.getStringAttribute(keys::presetName);
        return name.isEmpty() ? unnamedPresetText : name;
    }
    return node.getTagName();
}

// Marks of the factory presets' unpack in the preset folder: begun (written before the first
// preset) and finished (written once every one is in place). They are no presets: other names
// than the preset extension.
const juce::String factoryUnpackBegunMark { ".factory-presets-unpacking" };
const juce::String factoryUnpackFinishedMark { ".factory-presets-unpacked" };

bool writeMark(const juce::File& mark)
{
    if (! writeWholeFile(mark, "", 0).wasOk())
        return false;
    flushFolder(mark.getParentDirectory());
    return true;
}

bool hasChildElements(const juce::XmlElement& e)
{
    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            return true;
    return false;
}

std::vector<juce::XmlElement*> elementChildren(const juce::XmlElement& parent)
{
    std::vector<juce::XmlElement*> children;
    for (auto* child : parent.getChildIterator())
        if (! child->isTextElement())
            children.push_back(child);
    return children;
}

// Every item below `parent`, in the order the combo lists them.
void collectItems(const juce::XmlElement& parent, std::vector<juce::XmlElement*>& items)
{
    for (auto* child : elementChildren(parent))
    {
        if (child->hasAttribute(keys::uid))
            items.push_back(child);
        else
            collectItems(*child, items);
    }
}

// Walks the children of `parent` in order, descends into every child that lacks `attribute`,
// and returns the first child that has it and satisfies `matches`.
template <typename Predicate>
juce::XmlElement* findElement(const juce::XmlElement& parent, const juce::String& attribute, const Predicate& matches)
{
    for (auto* child : parent.getChildIterator())
    {
        if (child->isTextElement())
            continue;

        if (! child->hasAttribute(attribute))
        {
            if (auto* found = findElement(*child, attribute, matches))
                return found;
        }
        else if (matches(*child))
        {
            return child;
        }
    }
    return nullptr;
}
} // namespace

//==============================================================================
PluginPresetManager::PluginPresetManager(PluginProcessor& p, PluginPresetCombo* presetCombo)
    : processor(p),
      presetFolder(getPresetFolder()),
      combo(presetCombo),
      tree(cleanNameForFileSystem(keys::makerName) + "_" + cleanNameForFileSystem(keys::productName))
{
    if (auto* c = combo.getComponent())
    {
        c->onChange = [this]
        {
            comboSelectionInFlight = 0;
            if (auto* box = combo.getComponent())
                loadPreset(box->getSelectedId());
        };
        c->presetManager = this;
    }

    for (auto* parameter : processor.getParameters())
        parameter->addListener(this);
    processor.addActionListener(this);
    processor.undoManager.addChangeListener(this);

    rescanPresets();
}

PluginPresetManager::~PluginPresetManager()
{
    processor.undoManager.removeChangeListener(this);
    processor.removeActionListener(this);
    for (auto* parameter : processor.getParameters())
        parameter->removeListener(this);

    if (auto* c = combo.getComponent())
    {
        c->onChange = nullptr;
        c->presetManager = nullptr;
    }

    masterReference.clear();
    tree.deleteAllChildElements();
}

//==============================================================================
void PluginPresetManager::requestRecheck()
{
    recheckPending.store(true);
    triggerAsyncUpdate();
}

void PluginPresetManager::parameterChanged(const juce::String&, float) { requestRecheck(); }
void PluginPresetManager::parameterValueChanged(int, float) { requestRecheck(); }
void PluginPresetManager::parameterGestureChanged(int, bool) { requestRecheck(); }

void PluginPresetManager::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &processor.undoManager)
        requestRecheck();
}

void PluginPresetManager::actionListenerCallback(const juce::String& message)
{
    if (message == keys::abSwitchMessage)
    {
        PresetInfo info;
        selectCurrentInCombo(info);
    }
}

bool PluginPresetManager::selectCurrentInCombo(PresetInfo& info)
{
    auto* c = combo.getComponent();
    if (! findPresetByUid(processor.currentPresetUid, info) || c == nullptr || info.itemId <= 0
        || comboSelectionInFlight != 0)
        return false;

    if (c->getSelectedId() != info.itemId)
        c->setSelectedId(info.itemId, juce::dontSendNotification);
    return true;
}

void PluginPresetManager::handleAsyncUpdate()
{
    if (! recheckPending.exchange(false))
        return;

    PresetInfo info;
    if (selectCurrentInCombo(info))
        combo->setModified(info.modified);

    announceCurrentPlace();
}

void PluginPresetManager::announceCurrentPlace()
{
    auto* c = combo.getComponent();
    if (c == nullptr)
        return;

    PresetInfo info;
    const bool found = findPresetByUid(processor.currentPresetUid, info);
    const CurrentPlace place { found, found ? info.itemId : 0, itemCount, found && info.isUser };
    if (announcedPlace.has_value() && *announcedPlace == place)
        return;

    announcedPlace = place;
    c->sendChangeMessage();
}

//==============================================================================
void PluginPresetManager::ensurePresetFolder()
{
    const auto begun = presetFolder.getChildFile(factoryUnpackBegunMark);
    const auto finished = presetFolder.getChildFile(factoryUnpackFinishedMark);
    auto which = FactoryPresetWrite::missingOrDamaged;

    if (! presetFolder.isDirectory())
    {
        if (! presetFolder.createDirectory().wasOk())
            return;

        // Marked before the first preset is written, so that a later start finishes an unpack
        // that stops part-way. Without the mark the empty folder goes again: the next start
        // then begins anew.
        if (! writeMark(begun))
        {
            presetFolder.deleteFile();
            return;
        }
        which = FactoryPresetWrite::all;
    }
    else if (finished.exists())
    {
        return;
    }
    else if (! begun.exists())
    {
        // A folder from before these marks was made and unpacked in one go, so its unpack
        // counts as finished, and factory presets deleted since stay deleted, unless it holds a
        // damaged factory preset: then that unpack stopped part-way and is finished now.
        if (! processor.hasDamagedFactoryPresets(presetFolder))
        {
            writeMark(finished);
            return;
        }
        if (! writeMark(begun))
            return;
    }

    if (processor.installFactoryPresets(presetFolder, which) && writeMark(finished))
        begun.deleteFile();
}

void PluginPresetManager::rescanPresets()
{
    itemCount = 0;
    tree.deleteAllChildElements();

    ensurePresetFolder();
    const bool folderExists = presetFolder.isDirectory();

    itemCount = 1;
    auto* defaultItem = new juce::XmlElement(processor.getDefaultState());
    defaultItem->setTagName(itemTagName(1));
    defaultItem->setAttribute(keys::uid, keys::defaultPresetUid);
    defaultItem->setAttribute(keys::presetName, keys::defaultPresetName);
    defaultItem->setAttribute(keys::itemId, 1);
    defaultItem->setAttribute(keys::isUser, "0");
    defaultItem->removeAttribute(keys::presetFile);
    tree.addChildElement(defaultItem);

    if (folderExists)
    {
        juce::StringArray visited { canonicalPath(presetFolder) };
        scanFolder(tree, presetFolder, visited);
        numberItems(tree, defaultItem);
        makeUidsUnique();
    }

    if (auto* c = combo.getComponent())
    {
        c->clear(juce::dontSendNotification);
        c->presetMenu.clear();

        int foundId = 0;
        fillPresetMenu(processor.currentPresetUid, tree, foundId, &c->presetMenu);
        if (foundId > 0)
            c->setSelectedId(foundId, juce::dontSendNotification);

        requestRecheck();
    }
}

void PluginPresetManager::scanFolder(juce::XmlElement& parent, const juce::File& folder, juce::StringArray& visited)
{
    struct Entry
    {
        juce::File file;
        bool isDirectory;
    };

    // The iterator has already asked the file system whether each entry is a folder.
    std::vector<Entry> entries;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
        entries.push_back({ entry.getFile(), entry.isDirectory() });

    // The listing order of a file system is arbitrary; sorting makes item ids the same on
    // every machine.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b)
    {
        const auto nameA = a.file.getFileName();
        const auto nameB = b.file.getFileName();
        const int byName = nameA.compareNatural(nameB, false);
        return byName != 0 ? byName < 0 : nameA < nameB;
    });

    const auto extension = processor.getPresetFileExtension();

    for (const auto& [entry, isDirectory] : entries)
    {
        if (isDirectory)
        {
            // A folder reached a second time (through a symbolic link) is not entered again,
            // so a link cycle cannot recurse without end.
            const auto resolved = canonicalPath(entry);
            if (visited.contains(resolved))
                continue;
            visited.add(resolved);

            auto* folderElement = new juce::XmlElement(entry.getFileName());
            scanFolder(*folderElement, entry, visited);
            parent.addChildElement(folderElement);
        }
        else if (entry.hasFileExtension(extension))
        {
            // A file that gives no preset is left out rather than listed as one that would load
            // nothing; the log says which file and why.
            juce::String problem;
            auto item = readPresetFile(entry, &problem);
            if (item == nullptr)
            {
                juce::Logger::writeToLog("The preset file " + entry.getFullPathName() + " is not listed: " + problem
                                         + ".");
                continue;
            }

            // Tag name and item id are given once the whole tree is sorted (numberItems).
            if (item->getStringAttribute(keys::uid).isEmpty())
                item->setAttribute(keys::uid, makePresetUid(entry.getFullPathName()));
            item->setAttribute(keys::presetFile, entry.getFullPathName());
            parent.addChildElement(item.release());
        }
    }

    auto children = elementChildren(parent);
    for (auto* child : children)
        parent.removeChildElement(child, false);
    std::stable_sort(children.begin(), children.end(),
                     [](const juce::XmlElement* a, const juce::XmlElement* b) { return comparePresetNodes(*a, *b); });
    for (auto* child : children)
        parent.addChildElement(child);
}

void PluginPresetManager::numberItems(juce::XmlElement& parent, const juce::XmlElement* defaultItem)
{
    // The same walk as fillPresetMenu's, so ids rise in the order the combo and its menu show
    // the items, and stepping to the id before or after is stepping through that list.
    for (auto* child : elementChildren(parent))
    {
        if (child == defaultItem)
            continue;

        if (child->hasAttribute(keys::uid))
        {
            ++itemCount;
            child->setTagName(itemTagName(itemCount));
            child->setAttribute(keys::itemId, itemCount);
        }
        else
        {
            numberItems(*child, defaultItem);
        }
    }
}

void PluginPresetManager::makeUidsUnique()
{
    std::vector<juce::XmlElement*> items;
    collectItems(tree, items);

    std::set<juce::String> stored;
    for (auto* item : items)
        stored.insert(item->getStringAttribute(keys::uid));

    // A copied preset file keeps the uid of its source. The first item in list order keeps the
    // uid (a factory source lies outside "User", which comes last), so saved states that name it
    // still find it; every later one is known by a uid made from its own path, which Save then
    // writes into its file.
    std::set<juce::String> taken;
    for (auto* item : items)
    {
        if (taken.insert(item->getStringAttribute(keys::uid)).second)
            continue;

        const auto path = item->getStringAttribute(keys::presetFile);
        auto uid = makePresetUid(path);
        for (int n = 1; stored.count(uid) != 0 || taken.count(uid) != 0; ++n)
            uid = makePresetUid(path + "#" + juce::String(n));
        item->setAttribute(keys::uid, uid);
        taken.insert(uid);
    }
}

bool PluginPresetManager::comparePresetNodes(const juce::XmlElement& a, const juce::XmlElement& b)
{
    const bool aDefault = a.getStringAttribute(keys::uid) == keys::defaultPresetUid;
    const bool bDefault = b.getStringAttribute(keys::uid) == keys::defaultPresetUid;
    if (aDefault != bDefault)
        return aDefault;

    const bool aUser = a.getTagName().equalsIgnoreCase(keys::userFolder) && ! a.hasAttribute(keys::uid);
    const bool bUser = b.getTagName().equalsIgnoreCase(keys::userFolder) && ! b.hasAttribute(keys::uid);
    if (aUser != bUser)
        return bUser;

    // An item whose file holds child elements is still an item, not a folder.
    const bool aChildren = ! a.hasAttribute(keys::uid) && hasChildElements(a);
    const bool bChildren = ! b.hasAttribute(keys::uid) && hasChildElements(b);
    if (aChildren != bChildren)
        return aChildren;

    const int byName = displayName(a).compareNatural(displayName(b), false);
    if (byName != 0)
        return byName < 0;

    const int byPath = a.getStringAttribute(keys::presetFile).compareNatural(b.getStringAttribute(keys::presetFile), false);
    if (byPath != 0)
        return byPath < 0;

    return a.getIntAttribute(keys::itemId) < b.getIntAttribute(keys::itemId);
}

void PluginPresetManager::fillPresetMenu(const juce::String& currentUid, const juce::XmlElement& parent,
                                         int& foundId, juce::PopupMenu* menu)
{
    auto* c = combo.getComponent();
    if (c == nullptr)
        return;

    for (auto* child : elementChildren(parent))
    {
        if (child->hasAttribute(keys::uid))
        {
            if (! child->hasAttribute(keys::itemId))
                continue;
            const int id = child->getIntAttribute(keys::itemId);
            if (id < 1)
                continue;

            // A name read from a file may hold line breaks; combo and menu rows are one line.
            auto text = singleLineText(child->getStringAttribute(keys::presetName));
            if (text.isEmpty())
                text = unnamedPresetText;
            if (child->getStringAttribute(keys::uid) == currentUid)
                foundId = id;

            c->addItem(text, id);
            if (menu != nullptr)
                menu->addItem(id, text, true, false);
            continue;
        }

        if (! hasChildElements(*child))
            continue;

        const auto name = child->getTagName();
        c->addSectionHeading(singleLineText(name));

        if (menu == nullptr)
        {
            fillPresetMenu(currentUid, *child, foundId, nullptr);
        }
        else if (name.equalsIgnoreCase(keys::userFolder))
        {
            menu->addSeparator();
            fillPresetMenu(currentUid, *child, foundId, menu);
        }
        else
        {
            juce::PopupMenu subMenu;
            fillPresetMenu(currentUid, *child, foundId, &subMenu);
            if (hasNonSeparatorItem(subMenu))
                menu->addSubMenu(singleLineText(name), subMenu);
        }
    }
}

//==============================================================================
void PluginPresetManager::fillInfo(const juce::XmlElement& item, PresetInfo& info)
{
    info.uid = item.getStringAttribute(keys::uid);
    info.itemId = item.getIntAttribute(keys::itemId, 0);
    info.name = item.getStringAttribute(keys::presetName);
    const auto path = item.getStringAttribute(keys::presetFile);
    info.file = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    // Whatever lies in the user's own folder is theirs to save over and delete, a copied
    // factory preset included.
    info.isUser = item.getBoolAttribute(keys::isUser, false)
               || info.file.isAChildOf(presetFolder.getChildFile(keys::userFolder));
    info.modified = info.uid == processor.currentPresetUid && ! processor.isStateEqualTo(item);
}

bool PluginPresetManager::findPresetByUid(const juce::String& uid, PresetInfo& info, const juce::XmlElement* parent)
{
    if (auto* item = findItemByUid(uid, parent != nullptr ? *parent : tree))
    {
        fillInfo(*item, info);
        return true;
    }
    return false;
}

bool PluginPresetManager::findPresetByFile(const juce::String& path, PresetInfo& info, const juce::XmlElement* parent)
{
    if (parent == nullptr && ! (juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile()))
        return false;

    auto* item = findElement(parent != nullptr ? *parent : tree, keys::presetFile, [&](const juce::XmlElement& e)
                             { return e.getStringAttribute(keys::presetFile).equalsIgnoreCase(path); });
    if (item == nullptr)
        return false;

    fillInfo(*item, info);
    return true;
}

bool PluginPresetManager::findPresetByName(const juce::String& name, const juce::XmlElement* parent)
{
    return findElement(parent != nullptr ? *parent : tree, keys::presetName, [&](const juce::XmlElement& e)
                       { return e.getStringAttribute(keys::presetName).equalsIgnoreCase(name); })
        != nullptr;
}

juce::XmlElement* PluginPresetManager::findItemById(int itemId, const juce::XmlElement& parent)
{
    return findElement(parent, keys::itemId,
                       [itemId](const juce::XmlElement& e) { return e.getIntAttribute(keys::itemId) == itemId; });
}

juce::XmlElement* PluginPresetManager::findItemByUid(const juce::String& uid, const juce::XmlElement& parent)
{
    if (uid.isEmpty())
        return nullptr;

    return findElement(parent, keys::uid,
                       [&uid](const juce::XmlElement& e) { return e.getStringAttribute(keys::uid) == uid; });
}

bool PluginPresetManager::getPresetInfo(int itemId, PresetInfo& info, const juce::XmlElement* parent)
{
    if (itemId < 1 || itemId > itemCount)
        return false;

    if (auto* item = findItemById(itemId, parent != nullptr ? *parent : tree))
    {
        fillInfo(*item, info);
        return true;
    }
    return false;
}

//==============================================================================
bool PluginPresetManager::loadPreset(int itemId, const juce::XmlElement* parent)
{
    auto* item = findItemById(itemId, parent != nullptr ? *parent : tree);
    if (item == nullptr)
        return false;

    juce::XmlElement state(itemId == 1 ? processor.getDefaultState() : *item);
    sanitisePresetElement(processor, state);
    processor.readStateFromXml(state);

    makePresetCurrent(itemId == 1 ? keys::defaultPresetUid : item->getStringAttribute(keys::uid));
    return true;
}

void PluginPresetManager::makePresetCurrent(const juce::String& uid)
{
    if (uid != processor.currentPresetUid)
        processor.currentPresetUid = uid;
    else
        refreshCurrentPresetNode();

    processor.flushParameterState();
    sendChangeMessage();
    requestRecheck();
}

void PluginPresetManager::refreshCurrentPresetNode()
{
    if (auto* item = findItemByUid(processor.currentPresetUid, tree))
        processor.writeStateToXml(*item);
}

PluginPresetCombo* PluginPresetManager::getCombo() const noexcept
{
    return combo.getComponent();
}

juce::AudioProcessorEditor* PluginPresetManager::findEditor() const
{
    if (auto* c = combo.getComponent())
        return c->findParentComponentOfClass<juce::AudioProcessorEditor>();
    return nullptr;
}

void PluginPresetManager::selectPreset(int itemId)
{
    if (itemId < 1 || itemId > itemCount)
        return;

    auto* c = combo.getComponent();
    if (c == nullptr)
    {
        loadPreset(itemId);
        return;
    }

    PresetInfo current;
    if (findPresetByUid(processor.currentPresetUid, current) && current.modified)
    {
        if (auto* editor = findEditor())
        {
            auto* question = new AskUserAboutSaveChanges(editor, this, itemId, ! current.isUser);
            FullClientDialog::launch(editor, "Preset has changes", question, { true, true });
        }
        return;
    }

    selectInComboAsync(itemId);
}

void PluginPresetManager::selectInComboAsync(int itemId)
{
    auto* c = combo.getComponent();
    if (c == nullptr)
        return;

    // Selecting the id already shown sends no notification, so nothing would clear the mark.
    if (c->getSelectedId() != itemId)
        comboSelectionInFlight = itemId;
    c->setSelectedId(itemId, juce::sendNotificationAsync);
}

} // namespace cmn
