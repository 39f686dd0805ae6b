#include "standalone/update/RequestCanceller.h"

#include <chrono>

namespace cmn
{

bool RequestCanceller::attach(juce::WebInputStream& request)
{
    const std::lock_guard<std::mutex> l(lock);
    if (cancelled)
        return false;
    attached = &request;
    return true;
}

bool RequestCanceller::detach(juce::WebInputStream& request)
{
    const std::lock_guard<std::mutex> l(lock);
    if (attached == &request)
        attached = nullptr;
    return request.isError();
}

void RequestCanceller::cancel()
{
    const std::lock_guard<std::mutex> l(lock);
    cancelled = true;
    if (attached != nullptr)
        attached->cancel();
}

bool RequestCanceller::isCancelled() const
{
    const std::lock_guard<std::mutex> l(lock);
    return cancelled;
}

bool RequestCanceller::interrupt()
{
    const std::lock_guard<std::mutex> l(lock);
    if (attached == nullptr)
        return false;
    attached->cancel();
    return true;
}

RequestDeadline::RequestDeadline(RequestCanceller& canceller, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    watchdog = std::thread([this, &canceller, deadline] {
        std::unique_lock<std::mutex> l(lock);
        if (wake.wait_until(l, deadline, [this] { return over; }))
            return;
        expired = canceller.interrupt();
    });
}

RequestDeadline::~RequestDeadline()
{
    {
        const std::lock_guard<std::mutex> l(lock);
        over = true;
    }
    wake.notify_all();
    // The watchdog only waits, or stops a request, which returns at once.
    watchdog.join();
}

bool RequestDeadline::hasExpired() const
{
    const std::lock_guard<std::mutex> l(lock);
    return expired;
}

} // namespace cmn
