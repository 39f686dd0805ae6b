#pragma once

#include <JuceHeader.h>

#include <set>

// An asynchronous updater that also keeps a set of pending flags, one per key (usually a
// parameter ID), for the classes that derive from it. Flags may be set from any thread;
// the set is guarded by a spin lock and cleared with the updater. Deleting the updater
// cancels a pending update, as juce::AsyncUpdater does.
class FlaggedAsyncUpdater : public juce::AsyncUpdater
{
public:
    FlaggedAsyncUpdater() = default;
    ~FlaggedAsyncUpdater() override;

    // Adds `key` to the pending set and triggers the update.
    void flagAndTrigger(const juce::String& key);

    // Message thread: returns the pending keys and empties the set.
    juce::StringArray takeFlags();

    bool isFlagged(const juce::String& key) const;

    // Message thread: whether `key` was flagged; its flag is cleared.
    bool checkAndClear(const juce::String& key);

private:
    mutable juce::SpinLock flagLock;
    std::set<juce::String> flags;

    JUCE_DECLARE_NON_COPYABLE(FlaggedAsyncUpdater)
};
