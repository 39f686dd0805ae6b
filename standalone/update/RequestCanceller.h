#pragma once

#include <JuceHeader.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace cmn
{

// Lets other threads stop the web request a worker thread is waiting in. The worker attaches
// each request for as long as it runs; a stopped request returns within one network poll step.
class RequestCanceller
{
public:
    // Makes `request` the attached one. Returns false, attaching nothing, once cancel() was
    // called.
    bool attach(juce::WebInputStream& request);

    // Detaches the request again and returns whether it ended in an error. The error state is
    // read under the lock, so a stop from another thread cannot change it underneath.
    bool detach(juce::WebInputStream& request);

    // Stops the attached request and refuses every later one. Any thread.
    void cancel();
    bool isCancelled() const;

    // Stops the attached request but accepts later ones. Returns false when none was attached.
    // Any thread.
    bool interrupt();

private:
    mutable std::mutex lock;
    juce::WebInputStream* attached = nullptr;
    bool cancelled = false;
};

// A deadline over the request attached to a canceller for the life of this object: a watchdog
// thread interrupts it when the deadline passes first. Going out of scope ends the watchdog.
class RequestDeadline
{
public:
    RequestDeadline(RequestCanceller& canceller, int timeoutMs);
    ~RequestDeadline();

    // The deadline passed while a request was attached, and it was interrupted.
    bool hasExpired() const;

private:
    mutable std::mutex lock;
    std::condition_variable wake;
    bool over = false;
    bool expired = false;
    std::thread watchdog;

    JUCE_DECLARE_NON_COPYABLE(RequestDeadline)
};

} // namespace cmn
