// The factory presets: a ZIP archive in the embedded resource store, unpacked into the preset
// folder one whole file at a time.

#include "product/processor/SorvaneProcessor.h"

#include "plugin_core/processor/RegularFileReader.h"
#include "plugin_core/processor/WholeFileWriter.h"
#include "plugin_core/resources/EmbeddedResources.h"

#include <cstring>
#include <vector>

namespace
{
// One entry of the factory-preset archive: a folder (its path ends in "/") or a preset file
// with its unpacked content.
struct FactoryPresetEntry
{
    juce::String path;
    bool isFolder = false;
    juce::MemoryBlock content;
    juce::Time time;
};

// Every entry of the archive, in archive order; false when the archive is missing or one of
// its files cannot be unpacked whole.
bool readFactoryPresetArchive(std::vector<FactoryPresetEntry>& entries)
{
    juce::MemoryBlock archive;
    if (! cmn::loadEmbeddedResource(cmn::resid::factoryPresets, archive) || archive.getSize() == 0)
        return false;

    juce::ZipFile zip(new juce::MemoryInputStream(archive, true), true);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* zipEntry = zip.getEntry(i);
        FactoryPresetEntry entry;
        entry.path = zipEntry->filename.replaceCharacter('\\', '/');
        entry.isFolder = entry.path.endsWithChar('/');
        entry.time = zipEntry->fileTime;

        if (! entry.isFolder)
        {
            std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
            if (in == nullptr)
                return false;
            in->readIntoMemoryBlock(entry.content);
            if (static_cast<juce::int64>(entry.content.getSize()) != zipEntry->uncompressedSize)
                return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

// True when `file` holds the start of `content` and less than all of it: what a write that
// stopped part-way leaves (an empty file included). Anything else there is left alone.
bool isCutShort(const juce::File& file, const juce::MemoryBlock& content)
{
    juce::MemoryBlock data;
    bool longer = false;
    if (! cmn::readRegularFile(file, content.getSize(), data, longer).wasOk() || longer)
        return false;
    return data.getSize() < content.getSize()
        && (data.isEmpty() || std::memcmp(data.getData(), content.getData(), data.getSize()) == 0);
}

// The entry's place below `folder`, or no file when its path would lead out of the folder.
juce::File placeOf(const juce::File& folder, const FactoryPresetEntry& entry)
{
    const auto target = folder.getChildFile(entry.path);
    return target.isAChildOf(folder) ? target : juce::File();
}
} // namespace

bool SorvaneProcessor::installFactoryPresets(const juce::File& folder, cmn::FactoryPresetWrite which)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return false;

    std::vector<FactoryPresetEntry> entries;
    if (! readFactoryPresetArchive(entries))
    {
        juce::Logger::writeToLog("The factory presets cannot be unpacked: the program's archive of them is not whole.");
        return false;
    }

    // An entry that fails does not stop the others: each one the disk still takes is a preset
    // more, and the caller tries the missing ones again later.
    bool complete = true;
    juce::Array<juce::File> foldersWritten;
    for (const auto& entry : entries)
    {
        const auto target = placeOf(folder, entry);
        juce::Result result = juce::Result::ok();

        if (target == juce::File())
        {
            result = juce::Result::fail("it would lie outside the preset folder");
        }
        else if (entry.isFolder)
        {
            result = target.createDirectory();
        }
        else if (which == cmn::FactoryPresetWrite::missingOrDamaged && target.exists()
                 && ! isCutShort(target, entry.content))
        {
            continue;
        }
        else
        {
            result = target.getParentDirectory().createDirectory();
            if (result.wasOk())
                result = cmn::writeWholeFile(target, entry.content.getData(), entry.content.getSize());
        }

        if (result.failed())
        {
            juce::Logger::writeToLog("The factory preset entry " + entry.path + " was not unpacked: "
                                     + result.getErrorMessage() + ".");
            complete = false;
        }
        else if (! entry.isFolder)
        {
            target.setLastModificationTime(entry.time);
            target.setLastAccessTime(entry.time);
            foldersWritten.addIfNotAlreadyThere(target.getParentDirectory());
        }
    }

    // Once for each folder, and the preset folder for the folders made in it, before anyone
    // marks the unpack finished.
    if (! foldersWritten.isEmpty())
        foldersWritten.addIfNotAlreadyThere(folder);
    for (const auto& writtenFolder : foldersWritten)
        cmn::flushFolder(writtenFolder);
    return complete;
}

bool SorvaneProcessor::hasDamagedFactoryPresets(const juce::File& folder)
{
    std::vector<FactoryPresetEntry> entries;
    if (! folder.isDirectory() || ! readFactoryPresetArchive(entries))
        return false;

    for (const auto& entry : entries)
    {
        const auto target = placeOf(folder, entry);
        if (! entry.isFolder && target.existsAsFile() && isCutShort(target, entry.content))
            return true;
    }
    return false;
}
