// The preset tree: scanning, sorting, searching, the combo and its menu, loading, selecting and
// the modified mark. Saving and importing are in PluginPresetManagerFiles.cpp.

#include "plugin_core/presets/PluginPresetManager.h"

#include "plugin_core/presets/AskUserAboutSaveChanges.h"
#include "plugin_core/presets/PluginPresetCombo.h"
#include "plugin_core/processor/PluginProcessor.h"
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
    if (char* resolved = ::realpath(folder.getFullPathName().toRawUTF8(), nullptr))
    {
        juce::String path = juce::CharPointer_UTF8(resolved);
        std::free(resolved);
        return path;
    }
    return folder.getFullPathName();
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

bool hasChildElements(const juce::XmlElement& e)
{
    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            return true;
    return false;
}

bool menuHasItems(const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
        if (! it.getItem().isSeparator)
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
            sendChangeMessage();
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
        selectCurrentInCombo();
}

void PluginPresetManager::selectCurrentInCombo()
{
    PresetInfo info;
    auto* c = combo.getComponent();
    if (findPresetByUid(processor.currentPresetUid, info) && c != nullptr && info.itemId > 0
        && comboSelectionInFlight == 0 && c->getSelectedId() != info.itemId)
        c->setSelectedId(info.itemId, juce::dontSendNotification);
}

void PluginPresetManager::handleAsyncUpdate()
{
    if (! recheckPending.exchange(false))
        return;

    PresetInfo info;
    auto* c = combo.getComponent();
    if (! findPresetByUid(processor.currentPresetUid, info) || c == nullptr || info.itemId <= 0)
        return;

    if (comboSelectionInFlight != 0)
        return;

    if (c->getSelectedId() != info.itemId)
        c->setSelectedId(info.itemId, juce::dontSendNotification);
    c->setModified(info.modified);
}

//==============================================================================
void PluginPresetManager::ensurePresetFolder()
{
    if (presetFolder.isDirectory())
        return;

    if (presetFolder.createDirectory().wasOk())
        processor.installFactoryPresets(presetFolder);
}

void PluginPresetManager::rescanPresets()
{
    itemCount = 0;
    tree.deleteAllChildElements();

    if (! presetFolder.isDirectory())
        ensurePresetFolder();

    itemCount = 1;
    auto* defaultItem = new juce::XmlElement(processor.getDefaultState());
    defaultItem->setTagName(itemTagName(1));
    defaultItem->setAttribute(keys::uid, keys::defaultPresetUid);
    defaultItem->setAttribute(keys::presetName, keys::defaultPresetName);
    defaultItem->setAttribute(keys::itemId, 1);
    defaultItem->setAttribute(keys::isUser, "0");
    defaultItem->removeAttribute(keys::presetFile);
    tree.addChildElement(defaultItem);

    juce::StringArray visited;
    if (presetFolder.isDirectory())
        scanFolder(tree, presetFolder, visited);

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
    // A folder reached a second time (through a symbolic link) is not entered again, so a
    // link cycle cannot recurse without end.
    visited.add(canonicalPath(folder));

    juce::Array<juce::File> entries;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
        entries.add(entry.getFile());

    // The listing order of a file system is arbitrary; sorting makes item ids the same on
    // every machine.
    std::sort(entries.begin(), entries.end(), [](const juce::File& a, const juce::File& b)
    {
        const int byName = a.getFileName().compareNatural(b.getFileName(), false);
        return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName();
    });

    const auto extension = processor.getPresetFileExtension();

    for (const auto& entry : entries)
    {
        if (entry.isDirectory())
        {
            if (visited.contains(canonicalPath(entry)))
                continue;

            auto* folderElement = new juce::XmlElement(entry.getFileName());
            scanFolder(*folderElement, entry, visited);
            parent.addChildElement(folderElement);
        }
        else if (entry.hasFileExtension(extension))
        {
            ++itemCount;
            std::unique_ptr<juce::XmlElement> item;
            if (auto root = readPresetFile(entry))
            {
                item = std::move(root);
                item->setTagName(itemTagName(itemCount));
            }
            else
            {
                item = std::make_unique<juce::XmlElement>(itemTagName(itemCount));
            }

            if (item->getStringAttribute(keys::uid).isEmpty())
                item->setAttribute(keys::uid, makePresetUid(entry.getFullPathName()));
            item->setAttribute(keys::itemId, itemCount);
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

    const bool aChildren = hasChildElements(a);
    const bool bChildren = hasChildElements(b);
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

            auto text = child->getStringAttribute(keys::presetName);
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
        c->addSectionHeading(name);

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
            if (menuHasItems(subMenu))
                menu->addSubMenu(name, subMenu);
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
    info.isUser = item.getBoolAttribute(keys::isUser, false);
    info.modified = info.uid == processor.currentPresetUid && ! processor.isStateEqualTo(item);
}

bool PluginPresetManager::findPresetByUid(const juce::String& uid, PresetInfo& info, const juce::XmlElement* parent)
{
    if (uid.isEmpty())
        return false;

    for (auto* child : elementChildren(parent != nullptr ? *parent : tree))
    {
        if (! child->hasAttribute(keys::uid))
        {
            if (findPresetByUid(uid, info, child))
                return true;
        }
        else if (child->getStringAttribute(keys::uid) == uid)
        {
            fillInfo(*child, info);
            return true;
        }
    }
    return false;
}

bool PluginPresetManager::findPresetByFile(const juce::String& path, PresetInfo& info, const juce::XmlElement* parent)
{
    if (parent == nullptr && ! (juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile()))
        return false;

    for (auto* child : elementChildren(parent != nullptr ? *parent : tree))
    {
        if (! child->hasAttribute(keys::presetFile))
        {
            if (findPresetByFile(path, info, child))
                return true;
        }
        else if (child->getStringAttribute(keys::presetFile).equalsIgnoreCase(path))
        {
            fillInfo(*child, info);
            return true;
        }
    }
    return false;
}

bool PluginPresetManager::findPresetByName(const juce::String& name, const juce::XmlElement* parent)
{
    for (auto* child : elementChildren(parent != nullptr ? *parent : tree))
    {
        if (! child->hasAttribute(keys::presetName))
        {
            if (findPresetByName(name, child))
                return true;
        }
        else if (child->getStringAttribute(keys::presetName).equalsIgnoreCase(name))
        {
            return true;
        }
    }
    return false;
}

juce::XmlElement* PluginPresetManager::findItemById(int itemId, const juce::XmlElement& parent)
{
    for (auto* child : elementChildren(parent))
    {
        if (! child->hasAttribute(keys::itemId))
        {
            if (auto* found = findItemById(itemId, *child))
                return found;
        }
        else if (child->getIntAttribute(keys::itemId) == itemId)
        {
            return child;
        }
    }
    return nullptr;
}

juce::XmlElement* PluginPresetManager::findItemByUid(const juce::String& uid, juce::XmlElement& parent)
{
    if (uid.isEmpty())
        return nullptr;

    for (auto* child : elementChildren(parent))
    {
        if (! child->hasAttribute(keys::uid))
        {
            if (auto* found = findItemByUid(uid, *child))
                return found;
        }
        else if (child->getStringAttribute(keys::uid) == uid)
        {
            return child;
        }
    }
    return nullptr;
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

    const auto loadedUid = itemId == 1 ? keys::defaultPresetUid : item->getStringAttribute(keys::uid);
    if (loadedUid != processor.currentPresetUid)
        processor.currentPresetUid = loadedUid;
    else
        refreshCurrentPresetNode();

    processor.flushParameterState();
    sendChangeMessage();
    requestRecheck();
    return true;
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
