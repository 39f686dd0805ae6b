// Stopping worker threads without ever killing one. A thread killed part-way through a pass can
// leave a lock held (the audio thread then skips its work for good, or the next caller hangs)
// or its data half written, so a worker that does not end in time is left to end by itself,
// and whatever it uses is kept until it has.
#pragma once

#include <JuceHeader.h>

#include <memory>
#include <thread>

namespace cmn
{
// How long an owner waits for a worker to finish its pass once asked to stop.
constexpr int workerStopTimeoutMs = 2000;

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

// Lets go of a worker whose thread was asked to exit. While that thread still runs, a detached
// finisher thread keeps a reference until it has ended, so the worker (and what it holds) is
// deleted only then, by whoever lets go of it last.
template <typename Worker>
void releaseWhenStopped (std::shared_ptr<Worker> worker)
{
    if (worker == nullptr || ! worker->isThreadRunning())
        return;

    std::thread ([kept = std::move (worker)]() mutable
    {
        kept->waitForThreadToExit (-1);
        kept.reset();
    }).detach();
}
} // namespace cmn
