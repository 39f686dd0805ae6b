#include <gtest/gtest.h>
#include <JuceHeader.h>
#include <atomic>
#include <memory>
#include <mutex>

#include "engine/threads/WorkerStop.h"
#include "tests/support/ThreadProbe.h"
#include "tests/support/WaitUntil.h"

namespace
{
    // A worker whose run waits for a mutex that the test holds.
    struct GatedWorker : cmn::WorkerThread
    {
        explicit GatedWorker (std::mutex& g) : cmn::WorkerThread ("gated_worker"), gate (g) {}

        void work() override
        {
            entered = true;
            const std::scoped_lock pass (gate);
        }

        std::mutex& gate;
        std::atomic<bool> entered { false };
    };
}

TEST (WorkerFinisher, SleepsUntilTheWorkersRunHasEndedThenLetsGoOfIt)
{
    std::mutex gate;
    std::unique_lock held (gate);
    auto worker = std::make_shared<GatedWorker> (gate);
    const std::weak_ptr<GatedWorker> watched = worker;
    worker->startThread();
    ASSERT_TRUE (waitUntil ([&] { return worker->entered.load(); }));
    EXPECT_FALSE (cmn::stopWorkerWithin (*worker, 0));
    cmn::releaseWhenStopped (std::move (worker));

    // Once the finisher waits, it waits in the kernel for the worker's end of run (a futex), not
    // in a sleep it wakes from every few milliseconds to look again.
    juce::String finisher;
    ASSERT_TRUE (waitUntil ([&] {
        const auto ids = sorvane_test::threadsNamed ("worker_finisher");
        finisher = ids.isEmpty() ? juce::String() : ids[0];
        return finisher.isNotEmpty() && sorvane_test::blockingCallOf (finisher) >= 0;
    }));
    EXPECT_EQ (sorvane_test::blockingCallOf (finisher), sorvane_test::futexCall);
    EXPECT_FALSE (watched.expired());

    held.unlock();
    EXPECT_TRUE (cmn::LetGoThreads::waitUntilNoneRuns (30000));
    EXPECT_TRUE (watched.expired());
}
