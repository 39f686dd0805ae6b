/*
 * Guards the settings file at both ends of its life. Before JUCE's properties file loads it, the
 * check base (built first because it is listed first) renames a file that fails readProblemOf.
 * Afterwards every save, whether delayed, retried or at destruction, runs through saveAndReport.
 * That call keeps the latest write failure under the property set's lock, logs and broadcasts it
 * only when it changes, and keeps the retry timer running until a save succeeds.
 */
#include "standalone/StndlSettingsFile.h"

#include "plugin_core/processor/RegularFileReader.h"
#include "plugin_core/processor/XmlDocumentLimits.h"

#include <unistd.h>

namespace cmn
{

namespace detail
{
    UnreadableSettingsCheck::UnreadableSettingsCheck(const juce::File& file)
        : setAsideFile(StndlSettingsFile::setAsideIfUnreadable(file))
    {
    }
}

StndlSettingsFile::StndlSettingsFile(const Options& options)
    : detail::UnreadableSettingsCheck(options.getDefaultFile()),
      juce::PropertiesFile(options)
{
}

StndlSettingsFile::~StndlSettingsFile()
{
    // JUCE's destructor saves too, silently; saving here first gets a failure into the log.
    saveIfNeededAndReport();
}

// The checks run cheapest first and the first failure ends them: file type, emptiness, the size
// and nesting limits, and only then a full parse whose root must be PROPERTIES.
juce::String StndlSettingsFile::readProblemOf(const juce::File& file)
{
    // A pipe or a device would keep the reader waiting, and JUCE reads the file once more.
    if (! isRegularFile(file))
        return "it is not a regular file";
    if (file.getSize() == 0)
        return "the file is empty";

    // Size, nesting and attributes are checked before JUCE's recursive parser sees the text.
    const auto limits = checkXmlFileLimits(file);
    if (limits.failed())
        return limits.getErrorMessage();

    const auto root = parseXmlFileWithinLimits(file);
    if (root == nullptr)
        return "it is no well-formed XML document";
    if (! root->hasTagName("PROPERTIES"))
        return "its document is a <" + root->getTagName() + ">, not a settings document";
    return {};
}

juce::File StndlSettingsFile::setAsideIfUnreadable(const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto problem = readProblemOf(file);
    if (problem.isEmpty())
        return {};

    // The stamp goes down to the second, and getNonexistentSibling(false) adds a number when that
    // name is already taken, so an earlier set-aside copy is never overwritten.
    const auto stamp = juce::Time::getCurrentTime().formatted("%Y%m%d-%H%M%S");
    const auto keptAs = file.getSiblingFile(file.getFileName() + ".unreadable-" + stamp)
                            .getNonexistentSibling(false);

    // A failed rename returns no file, so getSetAsideFile reports none.
    if (! file.moveFileTo(keptAs))
    {
        juce::Logger::writeToLog("The settings file " + file.getFullPathName() + " could not be read ("
                                 + problem + ") and could not be set aside; the defaults are used.");
        return {};
    }

    juce::Logger::writeToLog("The settings file " + file.getFullPathName() + " could not be read ("
                             + problem + "). It was kept as " + keptAs.getFullPathName()
                             + " and the defaults are used.");
    return keptAs;
}

bool StndlSettingsFile::saveIfNeededAndReport()
{
    if (! needsToBeSaved())
        return true;
    return saveAndReport();
}

bool StndlSettingsFile::saveAndReport()
{
    const bool saved = save();
    const auto problem = saved ? juce::String() : describeWriteFailure();

    // Comparing with the kept reason makes a save that keeps failing for the same reason log once,
    // and the first success after a failure log once; the change message tells listeners either
    // way.
    bool changed = false;
    {
        const juce::ScopedLock sl(getLock());
        changed = problem != writeProblem;
        writeProblem = problem;
    }

    if (changed)
    {
        if (problem.isNotEmpty())
            juce::Logger::writeToLog(problem);
        else
            juce::Logger::writeToLog("The settings are saved again to " + getFile().getFullPathName() + ".");
        sendChangeMessage();
    }

    // A failure arms the retry timer every retryIntervalMs, and a success stops it.
    if (saved)
        retryTimer.stopTimer();
    else
        retryTimer.startTimer(retryIntervalMs);
    return saved;
}

juce::String StndlSettingsFile::getWriteProblem() const
{
    const juce::ScopedLock sl(getLock());
    return writeProblem;
}

// Overrides the properties file's own timer callback, so the delayed save after a change also goes
// through the reporting path.
void StndlSettingsFile::timerCallback()
{
    saveIfNeededAndReport();
}

void StndlSettingsFile::RetryTimer::timerCallback()
{
    owner.saveIfNeededAndReport();
}

juce::String StndlSettingsFile::describeWriteFailure() const
{
    const auto file = getFile();
    juce::String reason;

    // The nearest folder on the way that exists, or what stands in its place.
    auto folder = file.getParentDirectory();
    // Walks up to the nearest existing folder; a root is its own parent, so the walk ends there.
    // For /a/b/settings.xml with only /a present, folder becomes /a.
    while (! folder.exists() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    // The causes go from the most specific to the least. With /a read-only in the example above,
    // the message says /a/b cannot be made in the read-only folder /a.
    if (file.isDirectory())
        reason = "a folder of that name is in the way";
    else if (! folder.isDirectory())
        reason = folder.getFullPathName() + " is a file, not a folder";
    else if (folder == file.getParentDirectory() && ::access(folder.getFullPathName().toRawUTF8(), W_OK) != 0)
        reason = "the folder " + folder.getFullPathName() + " is read-only";
    else if (folder != file.getParentDirectory() && ::access(folder.getFullPathName().toRawUTF8(), W_OK) != 0)
        reason = "the folder " + file.getParentDirectory().getFullPathName()
                 + " cannot be made in the read-only folder " + folder.getFullPathName();
    else if (file.existsAsFile() && ! file.hasWriteAccess())
        reason = "the file is read-only";
    else
        reason = "the disk may be full";

    return "The settings could not be saved to " + file.getFullPathName() + " (" + reason
           + "); changes are kept only until the application ends.";
}

} // namespace cmn
