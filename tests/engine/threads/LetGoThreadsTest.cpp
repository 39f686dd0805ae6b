#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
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
    ASSERT_TRUE (cmn::LetGoThreads::waitUntilNoneRuns (30000));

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

// Two waiters at once. The thread's last step, after its work has ended, is a thread-local
// object's destructor: it runs as the thread exits, so a join of the thread cannot return
// before it, and it holds the exit until a waiter has returned (or a second has passed). One
// waiter takes the ended thread out of the list to join it; the other must not say that none
// runs while that join is still under way.
TEST (LetGoThreads, EveryWaiterReturnsOnlyOnceTheThreadsAreJoinedWhicheverWaiterJoinsThem)
{
    ASSERT_TRUE (cmn::LetGoThreads::waitUntilNoneRuns (30000));

    struct Exit
    {
        std::mutex lock;
        std::condition_variable changed;
        bool waiterReturned = false;
        bool exited = false;
    } ending;

    struct HeldExit
    {
        Exit* ending = nullptr;
        ~HeldExit()
        {
            std::unique_lock l (ending->lock);
            ending->changed.wait_for (l, std::chrono::seconds (1), [this] { return ending->waiterReturned; });
            ending->exited = true;
        }
    };

    std::atomic<bool> entered { false };
    std::mutex gate;
    std::unique_lock held (gate);
    cmn::LetGoThreads::start ([&] {
        thread_local HeldExit last;
        last.ending = &ending;
        entered = true;
        const std::scoped_lock pass (gate);
    });
    ASSERT_TRUE (waitUntil ([&] { return entered.load(); }));

    struct Returned
    {
        bool noneRuns;
        bool threadHadExited;
    };
    const auto waiter = [&ending] {
        const bool noneRuns = cmn::LetGoThreads::waitUntilNoneRuns (30000);
        const std::scoped_lock l (ending.lock);
        ending.waiterReturned = true;
        ending.changed.notify_all();
        return Returned { noneRuns, ending.exited };
    };
    auto first = std::async (std::launch::async, waiter);
    auto second = std::async (std::launch::async, waiter);
    held.unlock();

    for (auto* w : { &first, &second })
    {
        ASSERT_EQ (w->wait_for (std::chrono::seconds (20)), std::future_status::ready);
        const auto r = w->get();
        EXPECT_TRUE (r.noneRuns);
        EXPECT_TRUE (r.threadHadExited) << "a waiter said none runs before the thread that had ended was joined";
    }
    EXPECT_EQ (cmn::LetGoThreads::numberRunning(), 0);
}
