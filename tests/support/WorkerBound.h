// How long owners wait for their workers, set for the length of a test: a short time for tests of
// workers held in a pass, with a check that something (an owner going away, a stop) returns
// while the pass is held, made on a thread of its own so that a wait without a bound fails the
// test instead of hanging it; a long one for tests whose checks need every stop to succeed.
#pragma once

#include "engine/threads/WorkerStop.h"
#include "tests/support/ThreadProbe.h"

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace sorvane_test
{
// Owners wait `boundMs` for a worker while this exists.
template <int boundMs>
struct ScopedWorkerStopBound
{
    static constexpr int ms = boundMs;

    ScopedWorkerStopBound() : saved (cmn::workerStopTimeoutMs.exchange (ms)) {}
    ~ScopedWorkerStopBound() { cmn::workerStopTimeoutMs = saved; }

    const int saved;
};

// For workers the test holds in a pass: the owner gives up on them soon.
using ShortWorkerStopBound = ScopedWorkerStopBound<100>;

// For tests that need every stop to succeed: a worker's pass ends within this however busy the
// machine is, so a stop that fails is a worker that did not end; the bound only ends the wait
// of a failing test.
using LongWorkerStopBound = ScopedWorkerStopBound<60000>;

// Starts `action` on a thread of its own. ready() tells whether it returned while the test still
// holds the pass: an owner that waits for the pass itself never returns then, however long the
// allowance, which is far beyond the short bound so that a loaded machine cannot reach it.
// finish() waits for it however long it takes, for when the test has let the held pass go on.
struct BoundedCall
{
    explicit BoundedCall (std::function<void()> action) : done (std::async (std::launch::async, std::move (action))) {}
    ~BoundedCall() { finish(); }

    bool ready()
    {
        constexpr int allowanceMs = 30000;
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
    return cmn::LetGoThreads::waitUntilNoneRuns (30000);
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
