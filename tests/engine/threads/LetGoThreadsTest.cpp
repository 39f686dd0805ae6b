#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>

#include "engine/threads/LetGoThreads.h"
#include "tests/support/WaitUntil.h"

// A thread let go that waits for a gate the test holds: the wait for the list says it runs; once
// it has ended, a waiter already asleep wakes, everything the thread wrote is ordered before the
// waiter goes on (ThreadSanitizer reports the plain read below otherwise) and what its work held
// is gone.
TEST (LetGoThreads, AreWaitedForUntilTheLastHasEndedWithWhatItDidOrderedBeforeTheWaiter)
{
    ASSERT_TRUE (cmn::LetGoThreads::waitUntilNoneRuns (10000));

    std::mutex gate;
    std::unique_lock held (gate);
    std::atomic<bool> entered { false };
    int written = 0;
    auto kept = std::make_shared<int> (1);
    const std::weak_ptr<int> watched = kept;

    cmn::LetGoThreads::start ([&, k = std::move (kept)] {
        entered = true;
        const std::scoped_lock pass (gate);
        written = *k + 41;
    });
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    EXPECT_EQ (cmn::LetGoThreads::numberRunning(), 1);
    EXPECT_FALSE (cmn::LetGoThreads::waitUntilNoneRuns (0));
    EXPECT_FALSE (cmn::LetGoThreads::waitUntilNoneRuns (50));

    // The waiter's bound is far longer than the time it is given here: only the thread's end
    // wakes it in time.
    auto waiter = std::async (std::launch::async, [] { return cmn::LetGoThreads::waitUntilNoneRuns (120000); });
    held.unlock();
    ASSERT_EQ (waiter.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "the thread's end woke no waiter";
    EXPECT_TRUE (waiter.get());

    EXPECT_EQ (written, 42);
    EXPECT_TRUE (watched.expired()) << "what the work held outlived the thread";
    EXPECT_EQ (cmn::LetGoThreads::numberRunning(), 0);
}
