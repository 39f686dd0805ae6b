#pragma once

#include <JuceHeader.h>

namespace cmn
{

// The standalone application's settings file. Beyond JUCE's properties file it
// - looks at the file before JUCE reads it: a file that is no settings document (damaged,
//   unreadable, too large or too deeply nested for a settings file) is renamed and kept
//   beside the new one, the log says so, and the defaults are used;
// - saves 3000 ms after a change (as the options ask) through its own check, so that a save
//   that fails is noticed: the log and the audio settings page say why, and the next change
//   or save tries again.
namespace detail
{
    // Runs before JUCE's properties file reads the file (base classes are built in order).
    struct UnreadableSettingsCheck
    {
        explicit UnreadableSettingsCheck(const juce::File& file);
        juce::File setAsideFile;
    };
}

class StndlSettingsFile : private detail::UnreadableSettingsCheck, public juce::PropertiesFile
{
public:
    explicit StndlSettingsFile(const Options& options);
    ~StndlSettingsFile() override;

    // Saves when something changed; false (with the reason kept) when the file could not be
    // written.
    bool saveIfNeededAndReport();
    bool saveAndReport();

    // Why the last save failed; empty after a successful save.
    juce::String getWriteProblem() const;

    // The name the unreadable file found at start was kept under (none when it was readable).
    const juce::File& getSetAsideFile() const noexcept { return setAsideFile; }

    // While a save keeps failing it is tried again at this interval.
    static constexpr int retryIntervalMs = 10000;

    // Renames `file` beside itself when it exists and is no settings document JUCE can read
    // safely; returns the new name (none when the file was fine, absent or a folder). The log
    // says what happened either way.
    static juce::File setAsideIfUnreadable(const juce::File& file);

    // Why `file` is no readable settings document; empty when it is one.
    static juce::String readProblemOf(const juce::File& file);

private:
    void timerCallback() override;
    juce::String describeWriteFailure() const;

    juce::String writeProblem;

    // JUCE's own save timer belongs to the properties file; a failed save is retried by this one.
    struct RetryTimer : juce::Timer
    {
        explicit RetryTimer(StndlSettingsFile& o) : owner(o) {}
        void timerCallback() override;
        StndlSettingsFile& owner;
    };
    RetryTimer retryTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StndlSettingsFile)
};

} // namespace cmn
