/*
 * Adds a spin-lock-guarded set of pending keys to juce::AsyncUpdater: keys are added together with
 * a trigger, and the callback side drains or tests the set.
 */
#include "plugin_core/processor/FlaggedAsyncUpdater.h"

FlaggedAsyncUpdater::~FlaggedAsyncUpdater()
{
    cancelPendingUpdate();
}

void FlaggedAsyncUpdater::flagAndTrigger(const juce::String& key)
{
    {
        const juce::SpinLock::ScopedLockType lock(flagLock);
        flags.insert(key);
    }
    // Triggered after the lock is released; a key that is already pending stays a single entry.
    triggerAsyncUpdate();
}

juce::StringArray FlaggedAsyncUpdater::takeFlags()
{
    std::set<juce::String> taken;
    {
        const juce::SpinLock::ScopedLockType lock(flagLock);
        // Swapping empties the set while holding the lock only briefly; the keys come out in
        // sorted order.
        taken.swap(flags);
    }
    juce::StringArray keys;
    for (const auto& key : taken)
        keys.add(key);
    return keys;
}

bool FlaggedAsyncUpdater::isFlagged(const juce::String& key) const
{
    const juce::SpinLock::ScopedLockType lock(flagLock);
    return flags.count(key) != 0;
}

bool FlaggedAsyncUpdater::checkAndClear(const juce::String& key)
{
    const juce::SpinLock::ScopedLockType lock(flagLock);
    // erase reports how many entries it removed, so a second call for the same key returns false.
    return flags.erase(key) != 0;
}
