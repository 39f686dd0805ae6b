#pragma once

#include <JuceHeader.h>

namespace cmn
{

// Keeps the application to one running instance per user: an advisory lock (flock) on a file
// of its own beside the settings file, in the user's own folder, so neither another user nor
// another home folder stands in the way. The kernel drops the lock when the holder ends, however
// it ends; the file itself may stay.
class StndlInstanceLock
{
public:
    explicit StndlInstanceLock(juce::File lockFile);
    ~StndlInstanceLock();

    // Takes the lock without waiting; false when another process holds it (or the file cannot
    // be made, which `getProblem` then explains).
    bool tryAcquire();
    bool isHeld() const noexcept { return fd >= 0; }
    const juce::String& getProblem() const noexcept { return problem; }

    // The lock beside the given settings file ("x.cfg" gives "x.lock").
    static juce::File lockFileFor(const juce::File& settingsFile);

private:
    juce::File file;
    int fd = -1;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE(StndlInstanceLock)
};

} // namespace cmn
