// For tests of workers held in a pass: a shorter time for owners to wait for them, and a check
// that something (an owner going away, a stop) returns within that time, made on a thread of its
// own so that a wait without a bound fails the test instead of hanging it.
#pragma once

#include "engine/threads/WorkerStop.h"
#include "tests/support/ThreadProbe.h"

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace sorvane_test
{
// Owners wait this long for a worker while it exists.
struct ShortWorkerStopBound
{
    static constexpr int ms = 100;

    ShortWorkerStopBound() : saved (cmn::workerStopTimeoutMs.exchange (ms)) {}
    ~ShortWorkerStopBound() { cmn::workerStopTimeoutMs = saved; }

    const int saved;
};

// Starts `action` on a thread of its own. ready() tells whether it returned within the short
// bound and a generous allowance for a loaded machine; finish() waits for it however long it
// takes, for when the test has let the held pass go on.
struct BoundedCall
{
    explicit BoundedCall (std::function<void()> action) : done (std::async (std::launch::async, std::move (action))) {}
    ~BoundedCall() { finish(); }

    bool ready()
    {
        constexpr int allowanceMs = 1500;
        return done.wait_for (std::chrono::milliseconds (ShortWorkerStopBound::ms + allowanceMs)) == std::future_status::ready;
    }

    void finish()
    {
        if (done.valid())
            done.get();
    }

    std::future<void> done;
};
// The finisher that keeps a let-go worker until its thread has ended (WorkerStop.h names it).
inline bool waitUntilAFinisherRuns()
{
    return waitUntil ([] { return aThreadIsNamed ("worker_finisher"); });
}

// Waits, through the list of threads let go, until every finisher has ended: what they did, the
// deletion of the workers they kept included, is then ordered before the test goes on.
inline bool waitUntilNoFinisherRuns()
{
    return cmn::LetGoThreads::waitUntilNoneRuns (10000);
}

// An owner goes (`destroy`) while its worker's pass waits for `lock`, which the test holds; then
// the test lets the pass go on (`release`). The owner must go within the bound, leaving the pass
// to finish and a finisher keeping what the pass uses. Returns what went wrong, or nothing.
inline std::string ownerGoesWithinTheBound (std::function<void()> destroy, const void* lock, const std::function<void()>& release)
{
    std::string faults;
    BoundedCall call (std::move (destroy));
    if (! call.ready())
    {
        faults += "the destructor waited past the bound; ";
    }
    else
    {
        if (! aThreadWaitsOn (lock))
            faults += "the pass was not left to finish; ";
        if (! waitUntilAFinisherRuns())
            faults += "nothing keeps what the pass uses; ";
    }
    release();
    call.finish();
    return faults;
}
} // namespace sorvane_test
