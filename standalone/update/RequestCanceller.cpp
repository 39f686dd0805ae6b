/*
 * Holds the state through which cancel stops the request its worker thread has attached. Every
 * field sits behind one mutex in a Core held by shared_ptr, so the stopping thread keeps that
 * state alive even after the canceller is gone. cancel marks the core as cancelled. If a request
 * is attached, it also raises stopping and hands request->cancel() to a LetGoThreads thread.
 * statusOf and detach block on stopDone until that thread clears stopping.
 */
#include "standalone/update/RequestCanceller.h"

#include <system_error>

namespace cmn
{

struct RequestCanceller::Core
{
    std::mutex lock;
    std::condition_variable stopDone;
    juce::WebInputStream* attached = nullptr;
    bool stopping = false; // the attached request is being stopped
    // Set once and never cleared; from then on, attach refuses every request.
    bool cancelled = false;
};

RequestCanceller::RequestCanceller()
    : core(std::make_shared<Core>())
{
}

bool RequestCanceller::attach(juce::WebInputStream& request)
{
    const std::lock_guard<std::mutex> l(core->lock);
    if (core->cancelled)
        return false;
    core->attached = &request;
    return true;
}

int RequestCanceller::statusOf(juce::WebInputStream& request)
{
    std::unique_lock<std::mutex> l(core->lock);
    // The wait releases the lock while it blocks; only cancel sets stopping.
    core->stopDone.wait(l, [this] { return ! core->stopping; });
    return request.getStatusCode();
}

bool RequestCanceller::detach(juce::WebInputStream& request)
{
    std::unique_lock<std::mutex> l(core->lock);
    core->stopDone.wait(l, [this] { return ! core->stopping; });
    // The pointer is cleared only if it still names this request.
    if (core->attached == &request)
        core->attached = nullptr;
    return request.isError();
}

void RequestCanceller::cancel()
{
    const std::lock_guard<std::mutex> l(core->lock);
    if (core->cancelled)
        return;
    core->cancelled = true;
    if (core->attached == nullptr)
        return;

    // stopping is raised under the lock before the thread starts, so a detach that runs first
    // still waits for the stop.
    core->stopping = true;
    try
    {
        // The request stays valid until the stop is done: its worker's detach waits for that.
        LetGoThreads::start([c = core, request = core->attached] {
            // This runs without the lock, so cancel and isCancelled are never held up by a slow
            // stop.
            request->cancel();
            {
                const std::lock_guard<std::mutex> stopped(c->lock);
                c->stopping = false;
            }
            // Wakes every statusOf and detach that is waiting.
            c->stopDone.notify_all();
        });
    }
    catch (const std::system_error&)
    {
        // No thread to stop it with: the request ends at its own time-outs.
        core->stopping = false;
    }
}

bool RequestCanceller::isCancelled() const
{
    const std::lock_guard<std::mutex> l(core->lock);
    return core->cancelled;
}

} // namespace cmn
