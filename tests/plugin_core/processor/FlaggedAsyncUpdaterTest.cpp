/*
 * Tests FlaggedAsyncUpdater through a subclass that counts updates and keeps the flags each update
 * takes. Flags are string keys that collect until one update takes them all; "b", "a", "b" arrive
 * as the sorted, de-duplicated "a", "b".
 */
#include <gtest/gtest.h>

#include "plugin_core/processor/FlaggedAsyncUpdater.h"

namespace
{

struct Updater : FlaggedAsyncUpdater
{
    int updates = 0;
    juce::StringArray seen;
    void handleAsyncUpdate() override
    {
        ++updates;
        // Taking the flags clears them, so isFlagged is false afterwards.
        seen = takeFlags();
    }
};

TEST(FlaggedAsyncUpdater, FlagsCollectUntilOneUpdateTakesThem)
{
    Updater u;
    u.flagAndTrigger("b");
    u.flagAndTrigger("a");
    u.flagAndTrigger("b");
    EXPECT_TRUE(u.isFlagged("a"));
    EXPECT_FALSE(u.isFlagged("c"));

    // Runs the pending update synchronously: one call, however many flags were set.
    u.handleUpdateNowIfNeeded();
    EXPECT_EQ(u.updates, 1);
    EXPECT_EQ(u.seen, juce::StringArray({ "a", "b" }));
    EXPECT_FALSE(u.isFlagged("a"));
    EXPECT_FALSE(u.isUpdatePending());
}

TEST(FlaggedAsyncUpdater, CheckAndClearTakesOneKeyOnce)
{
    Updater u;
    u.flagAndTrigger("freq");
    u.flagAndTrigger("gain");
    EXPECT_TRUE(u.checkAndClear("freq"));
    EXPECT_FALSE(u.checkAndClear("freq"));
    EXPECT_FALSE(u.checkAndClear("q"));
    EXPECT_TRUE(u.isFlagged("gain"));
    // Drops the update still pending for gain, so no update runs after the test.
    u.cancelPendingUpdate();
}

} // namespace
