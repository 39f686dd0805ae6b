// Stopping worker threads without ever killing one. A thread killed part-way through a pass can
// leave a lock held (the audio thread then skips its work for good, or the next caller hangs)
// or its data half written, so a worker that does not end in time is left to end by itself.
// Whatever its thread still uses must then outlive the worker's owner: a worker keeps all its
// thread works on in one shared block, the WorkerThread object itself, and an owner that goes
// lets go of its share (letGoOfWorker); a finisher keeps the block until the thread has ended.
// Finishers are threads let go (LetGoThreads), so whoever must not go on while one runs can wait
// for them.
#pragma once

#include <JuceHeader.h>

#include "engine/threads/LetGoThreads.h"

#include <atomic>
#include <memory>
#include <type_traits>

namespace cmn
{
// How long an owner waits for a worker to finish its pass once asked to stop. Tests of workers
// held in a pass shorten it.
inline std::atomic<int> workerStopTimeoutMs { 2000 };

// A thread that signals the end of its run, so that whoever waits for it to end sleeps until
// then instead of polling. Subclasses put their loop in work().
class WorkerThread : public juce::Thread
{
public:
    using juce::Thread::Thread;

    // As juce::Thread::startThread.
    bool startThread() { return startThread (Priority::normal); }
    bool startThread (Priority priority)
    {
        if (isThreadRunning())
            return false;

        runEnded.reset();
        return juce::Thread::startThread (priority);
    }

    // Waits at most timeoutMs (below 0: however long it takes) for the thread to end, asleep
    // until its run returns (juce::Thread's own wait looks every 2 ms). Returns whether it has
    // ended.
    bool waitForThreadToExit (int timeoutMs) const
    {
        if (! isThreadRunning())
            return true;

        if (! runEnded.wait (timeoutMs))
            return false;

        // The run has returned: the thread is only leaving JUCE's entry point, which needs no
        // more than a moment.
        return juce::Thread::waitForThreadToExit (timeoutMs);
    }

protected:
    // The thread's loop; it returns once threadShouldExit() is set.
    virtual void work() = 0;

private:
    void run() final
    {
        struct SignalOnReturn
        {
            const juce::WaitableEvent& event;
            ~SignalOnReturn() { event.signal(); }
        } signalOnReturn { runEnded };

        work();
    }

    juce::WaitableEvent runEnded { true };
};

// Asks the worker's thread to exit, wakes it and waits at most timeoutMs for it to end. Returns
// whether it has ended; when not, it stays asked to exit and ends after its pass.
template <typename Worker>
bool stopWorkerWithin (Worker& worker, int timeoutMs = workerStopTimeoutMs)
{
    if (! worker.isThreadRunning())
        return true;

    worker.signalThreadShouldExit();
    worker.notify();
    return worker.waitForThreadToExit (timeoutMs);
}

// Starts the worker's thread unless it runs. One still ending after an earlier stop is waited
// for, at most timeoutMs, first. Returns whether the thread runs afterwards.
template <typename Worker>
bool startWorker (Worker& worker, juce::Thread::Priority priority, int timeoutMs = workerStopTimeoutMs)
{
    if (worker.isThreadRunning() && worker.threadShouldExit() && ! worker.waitForThreadToExit (timeoutMs))
        return false;

    if (! worker.isThreadRunning())
        worker.startThread (priority);

    return worker.isThreadRunning();
}

// Lets go of a worker whose thread was asked to exit. While that thread still runs, a finisher
// thread ("worker_finisher", one of the LetGoThreads) keeps a reference, asleep until the thread
// has ended, so the worker is deleted only then, by whoever lets go of it last. Throws
// std::system_error when no finisher can be made.
template <typename Worker>
void releaseWhenStopped (std::shared_ptr<Worker> worker)
{
    static_assert (std::is_base_of_v<WorkerThread, Worker>, "the finisher sleeps on the worker's end of run");

    if (worker == nullptr || ! worker->isThreadRunning())
        return;

    LetGoThreads::start ([kept = std::move (worker)]() mutable
    {
        juce::Thread::setCurrentThreadName ("worker_finisher");
        kept->waitForThreadToExit (-1);
        kept.reset();
    });
}

// An owner's share of a worker goes: its thread is asked to exit and given at most timeoutMs to
// end (no more time when it was asked before: it had its time then). One still in its pass is
// handed to releaseWhenStopped. The share is empty afterwards.
template <typename Worker>
void letGoOfWorker (std::shared_ptr<Worker>& worker, int timeoutMs = workerStopTimeoutMs)
{
    if (worker == nullptr)
        return;

    const auto askedBefore = worker->isThreadRunning() && worker->threadShouldExit();
    if (! stopWorkerWithin (*worker, askedBefore ? 0 : timeoutMs))
        releaseWhenStopped (std::move (worker));

    worker.reset();
}

// The owner's side of a worker whose thread may outlive the owner: it shares the worker
// (everything the thread uses) with the finisher, and going away it lets go of it, waiting no
// longer than workerStopTimeoutMs. The thread controls act on the worker; stopThread never
// kills the thread.
template <typename Worker>
class SharedWorker
{
public:
    template <typename... Args>
    explicit SharedWorker (Args&&... args) : worker (std::make_shared<Worker> (std::forward<Args> (args)...))
    {
    }

    ~SharedWorker() { letGoOfWorker (worker); }

    bool isThreadRunning() const                        { return worker->isThreadRunning(); }
    bool startThread (juce::Thread::Priority priority)  { return worker->startThread (priority); }
    void signalThreadShouldExit()                       { worker->signalThreadShouldExit(); }
    bool threadShouldExit() const                       { return worker->threadShouldExit(); }
    bool waitForThreadToExit (int timeoutMs) const      { return worker->waitForThreadToExit (timeoutMs); }
    void notify() const                                 { worker->notify(); }

    // Asks the thread to exit and waits at most timeoutMs for it; returns whether it has ended.
    bool stopThread (int timeoutMs)                     { return stopWorkerWithin (*worker, timeoutMs); }

protected:
    std::shared_ptr<Worker> worker;

    JUCE_DECLARE_NON_COPYABLE (SharedWorker)
};
} // namespace cmn
