// Preset files of the manager: building, writing, saving, saving as a new preset, unique
// names and importing dropped files.

#include "plugin_core/presets/PluginPresetManager.h"

#include "plugin_core/dialog/FullClientDialog.h"
#include "plugin_core/presets/AskUserAboutPresetName.h"
#include "plugin_core/presets/PluginPresetCombo.h"
#include "plugin_core/processor/PluginProcessor.h"
#include "plugin_core/processor/WholeFileWriter.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "plugin_core/resources/SettingsOptions.h"

namespace cmn
{

namespace
{
// Shows the busy cursor for as long as it lives.
struct ScopedWaitCursor
{
    ScopedWaitCursor() { juce::MouseCursor::showWaitCursor(); }
    ~ScopedWaitCursor() { juce::MouseCursor::hideWaitCursor(); }
};

// Writes `element` as a preset document (XML declaration, CRLF line ends), replacing `target`
// only with the whole document: a write that fails leaves no empty or cut-short preset.
bool writeXmlFile(const juce::XmlElement& element, const juce::File& target)
{
    // The whole document is built in memory first, so writeWholeFile receives it complete and can
    // replace the target in a single step rather than growing it piece by piece.
    juce::MemoryOutputStream document;
    // The default TextFormat writes the XML declaration and uses CRLF line ends, which gives the
    // preset document shape described above.
    element.writeTo(document, juce::XmlElement::TextFormat());
    if (! writeWholeFile(target, document.getData(), document.getDataSize()).wasOk())
        return false;
    // Reached only after a successful write, so a failed write never triggers the folder flush.
    flushFolder(target.getParentDirectory());
    return true;
}

void reportWriteError(const juce::File& target)
{
    // The dialog hook is a std::function that may be empty. It is checked before the call so that
    // an unset hook silently drops the message.
    if (PresetFileDialogs::showWarning)
        PresetFileDialogs::showWarning("Write error!", "Unable to write file '" + target.getFileName() + "'");
}

// Reports `result` to the callback and then deletes it. Because the pointer is reset, a second
// call on the same holder does nothing, so each callback learns at most one result.
void finishCallback(std::unique_ptr<juce::ModalComponentManager::Callback>& callback, int result)
{
    if (callback != nullptr)
    {
        callback->modalStateFinished(result);
        callback.reset();
    }
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> PluginPresetManager::makePresetXml(PluginProcessor& processor,
                                                                     const juce::String& uid,
                                                                     const juce::String& name)
{
    // The product name is cleaned for the file system and becomes the root tag, so it must not be
    // empty. The key constant is used when the processor gives none.
    auto product = processor.getProductName();
    if (product.isEmpty())
        product = keys::productName;

    auto element = std::make_unique<juce::XmlElement>(cleanNameForFileSystem(product));
    processor.writeStateToXml(*element);
    // An empty uid or name leaves the attribute out instead of storing an empty value.
    if (uid.isNotEmpty())
        element->setAttribute(keys::uid, uid);
    if (name.isNotEmpty())
        element->setAttribute(keys::presetName, name);
    return element;
}

bool PluginPresetManager::writePresetFile(juce::XmlElement& element, const juce::File& target, bool silent)
{
    // An empty path means no file at all, so it skips the existence check and later fails the
    // write. In silent mode an existing file is never overwritten and no dialog or error box
    // appears.
    if (target.getFullPathName().isNotEmpty() && target.exists())
    {
        if (silent)
            return false;

        const auto title = "'" + target.getFileName() + "' already exists. Do you want to replace it?";
        const juce::String message =
            "A file or folder with the same name already exists. Replacing it will overwrite its current contents.";
        // A missing dialog hook counts as "Cancel", so nothing is replaced without an answer.
        if (! PresetFileDialogs::askOkCancel || ! PresetFileDialogs::askOkCancel(title, message))
            return false;

        // The replaced file's uid is carried into the new document, or cleared when that file
        // cannot be read. savePresetAs therefore reads the uid back from `element` after the write
        // rather than using the one it made.
        const auto existing = readPresetFile(target);
        element.setAttribute(keys::uid, existing != nullptr ? existing->getStringAttribute(keys::uid) : juce::String());
    }

    // Only the folder is made beforehand: an empty target file made here would stay behind as
    // an empty preset when the write failed.
    const bool written = target.getFullPathName().isNotEmpty()
                      && target.getParentDirectory().createDirectory().wasOk() && writeXmlFile(element, target);

    // Silent mode also suppresses the write-error box; the caller only sees false.
    if (! written && ! silent)
        reportWriteError(target);
    return written;
}

bool PluginPresetManager::saveCurrentPreset()
{
    // The wait cursor stays up until this method returns, including through the error box.
    ScopedWaitCursor waitCursor;

    PresetInfo info;
    // Only an item of the tree that has a file can be overwritten. An unknown uid or an item
    // without a file returns false with no message.
    if (! findPresetByUid(processor.currentPresetUid, info) || info.file == juce::File())
        return false;

    auto element = makePresetXml(processor, info.uid, info.name);
    // A saved preset is always marked as a user preset, even if the item was not one before.
    element->setAttribute(keys::isUser, "1");

    // The preset's file is replaced only by a complete new one, so a failed write leaves the
    // old preset as it was.
    if (! writeXmlFile(*element, info.file))
    {
        reportWriteError(info.file);
        return false;
    }

    // The uid is unchanged, so this refreshes the current item and flushes the state rather than
    // switching presets.
    makePresetCurrent(info.uid);
    return true;
}

bool PluginPresetManager::savePresetAs(juce::WeakReference<PluginPresetManager> managerRef,
                                       const juce::String& typedName,
                                       juce::ModalComponentManager::Callback* callbackToOwn)
{
    // Ownership is taken before anything else, so every return below deletes the callback,
    // including the early one when the manager is gone.
    std::unique_ptr<juce::ModalComponentManager::Callback> callback(callbackToOwn);

    auto* manager = managerRef.get();
    if (manager == nullptr)
        return false;

    const auto userFolder = manager->presetFolder.getChildFile(keys::userFolder);
    const auto target = resolvePresetSaveTarget(userFolder, typedName);
    if (! target.valid)
    {
        if (PresetFileDialogs::showWarning)
            PresetFileDialogs::showWarning("Invalid preset name", target.problem + " Nothing was saved.");
        // The callback learns 0 before it is deleted, so whoever waits on it always hears back,
        // even on invalid input.
        finishCallback(callback, 0);
        return false;
    }

    // Typed subfolders may not exist yet, and getNonexistentPresetFile looks inside this folder. A
    // failure here is not checked because writePresetFile creates the folder again and reports the
    // failure itself.
    target.folder.createDirectory();
    auto& processor = manager->processor;
    // A numbered file name is chosen when the name is taken, so the replace question in
    // writePresetFile only appears if the file shows up between these two steps.
    const auto file = getNonexistentPresetFile(target.folder, target.name, processor.getPresetFileExtension());

    // The uid is made from the new file's full path, so the same path always gives the same uid.
    auto element = makePresetXml(processor, makePresetUid(file.getFullPathName()), target.name);
    element->setAttribute(keys::isUser, "1");

    const bool written = writePresetFile(*element, file, false);

    // The question boxes above run a modal loop, during which the editor may have closed.
    manager = managerRef.get();
    if (written && manager != nullptr)
    {
        manager->makePresetCurrent(element->getStringAttribute(keys::uid));
        // The current uid is set first and then the tree is rebuilt with the new file. The rebuild
        // ends in a re-check that can then find and select the new preset.
        manager->rescanPresets();
    }

    finishCallback(callback, written ? 1 : 0);
    return written;
}

juce::String PluginPresetManager::makeUniquePresetName(const juce::String& name)
{
    // An empty name falls back to "My Preset". A name not found in the tree is returned unchanged.
    auto result = name.isEmpty() ? juce::String("My Preset") : name;
    if (! findPresetByName(result))
        return result;

    auto base = result;
    juce::int64 number = 0;

    // A trailing "(digits)" is taken as an existing counter and counting continues from it. For
    // example, "Pad(2)" gives base "Pad" and number 2, so "Pad(3)" is tried first, while a taken
    // "Pad" leads to "Pad(1)". Because `open > 0` is required, a name that is only "(5)" keeps its
    // text as the base.
    if (base.trim().endsWithChar(')'))
    {
        const int open = base.lastIndexOfChar('(');
        const int close = base.lastIndexOfChar(')');
        if (open > 0 && open < close)
        {
            const auto digits = base.substring(open + 1, close);
            if (digits.containsOnly("0123456789"))
            {
                number = digits.getLargeIntValue();
                base = base.substring(0, open);
            }
        }
    }

    // Numbers are tried in rising order against the names in the tree, and the first free
    // candidate is returned.
    for (;;)
    {
        const auto candidate = base + "(" + juce::String(++number) + ")";
        if (! findPresetByName(candidate))
            return candidate;
    }
}

void PluginPresetManager::filesDropped(const juce::StringArray& paths)
{
    const auto extension = processor.getPresetFileExtension();

    // Only paths with the preset extension are kept, compared in any case. Returning early when
    // none is left means nothing is created for an unrelated drop.
    juce::Array<juce::File> sources;
    for (const auto& path : paths)
        if (juce::File source(path); source.getFileExtension().equalsIgnoreCase(extension))
            sources.add(source);

    if (sources.isEmpty())
        return;

    const auto userFolder = presetFolder.getChildFile(keys::userFolder);
    // Imports always land directly in the "User" folder. Its creation is not checked; a failure
    // shows up later as a failed silent write.
    userFolder.createDirectory();
    juce::File lastImport;

    juce::StringArray unreadable;

    for (const auto& source : sources)
    {
        // A file that gives no preset is not imported as an empty one, which would load nothing.
        juce::String problem;
        auto element = readPresetFile(source, &problem);
        if (element == nullptr)
        {
            unreadable.add("'" + source.getFileName() + "': " + problem);
            continue;
        }

        // The name stored in the file is preferred, otherwise "dropped_preset" is used. That name
        // is made unique among the tree's names and also picks the file name.
        const auto storedName = element->hasAttribute(keys::presetName)
                                    ? element->getStringAttribute(keys::presetName)
                                    : juce::String("dropped_preset");
        const auto name = makeUniquePresetName(storedName);
        element->setAttribute(keys::presetName, name);

        const auto target = getNonexistentPresetFile(userFolder, name, extension);

        // A clashing uid is replaced by one made from the new file's path. Should that clash
        // too (a user preset moved by hand), numbered variants are tried; the import of this
        // file is given up when none is free.
        bool uidFree = true;
        PresetInfo clash;
        // Tracing the loop: attempt 0 replaces a clashing uid with one made from the target path.
        // Attempts 1 to 15 use the path followed by "#1" to "#15". If the uid still clashes at
        // attempt 16, the file is skipped. That makes at most 16 replacement uids.
        for (int attempt = 0; findPresetByUid(element->getStringAttribute(keys::uid), clash); ++attempt)
        {
            if (attempt >= maxUidAttempts)
            {
                uidFree = false;
                break;
            }
            const auto seed = attempt == 0 ? target.getFullPathName()
                                           : target.getFullPathName() + "#" + juce::String(attempt);
            element->setAttribute(keys::uid, makePresetUid(seed));
        }

        // A silent write never overwrites and shows no box. A file that fails here is dropped
        // without a message and does not become `lastImport`.
        if (uidFree && writePresetFile(*element, target, true))
            lastImport = target;
    }

    // The tree is rebuilt once after all files are written, and only the last file written is
    // selected.
    if (lastImport != juce::File())
    {
        rescanPresets();
        PresetInfo info;
        if (findPresetByFile(lastImport.getFullPathName(), info))
            selectPreset(info.itemId);
    }

    // Files that could not be read are reported together in one box after the imports, one line
    // per file with its reason.
    if (! unreadable.isEmpty() && PresetFileDialogs::showWarning)
        PresetFileDialogs::showWarning("Import failed",
                                       "These files could not be read as presets and were not imported:\n"
                                           + unreadable.joinIntoString("\n"));
}

void PluginPresetManager::askPresetName(juce::WeakReference<PluginPresetManager> managerRef,
                                        juce::ModalComponentManager::Callback* callbackToOwn)
{
    // Ownership is taken first, so the callback is deleted when there is no manager or no editor
    // to show the question over.
    std::unique_ptr<juce::ModalComponentManager::Callback> callback(callbackToOwn);

    auto* manager = managerRef.get();
    if (manager == nullptr)
        return;

    auto* editor = manager->findEditor();
    if (editor == nullptr)
        return;

    PresetInfo current;
    // The current preset's name is proposed when it is in the tree, otherwise "My Preset". Either
    // way it goes through makeUniquePresetName, so the suggestion does not collide with an
    // existing name.
    const auto proposal = manager->findPresetByUid(manager->processor.currentPresetUid, current)
                              ? current.name
                              : juce::String("My Preset");

    // The callback is released to the question, which owns it from here on. The question receives
    // the weak reference, not the manager itself.
    auto* question = new AskUserAboutPresetName(managerRef, manager->makeUniquePresetName(proposal),
                                                callback.release());
    FullClientDialog::launch(editor, "Save Preset As", question, { true, true });
}

} // namespace cmn
