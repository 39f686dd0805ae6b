#include "standalone/update/RequestCanceller.h"

#include <algorithm>
#include <chrono>
#include <list>
#include <system_error>
#include <thread>

namespace cmn
{

struct RequestCanceller::Core
{
    std::mutex lock;
    std::condition_variable stopDone;
    juce::WebInputStream* attached = nullptr;
    bool stopping = false; // the attached request is being stopped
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
    core->stopDone.wait(l, [this] { return ! core->stopping; });
    return request.getStatusCode();
}

bool RequestCanceller::detach(juce::WebInputStream& request)
{
    std::unique_lock<std::mutex> l(core->lock);
    core->stopDone.wait(l, [this] { return ! core->stopping; });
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

    core->stopping = true;
    try
    {
        // The request stays valid until the stop is done: its worker's detach waits for that.
        RequestThreads::start([c = core, request = core->attached] {
            request->cancel();
            {
                const std::lock_guard<std::mutex> stopped(c->lock);
                c->stopping = false;
            }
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

namespace
{
    struct RequestThreadList
    {
        struct Entry
        {
            std::thread thread;
            bool ended = false;
        };

        std::mutex lock;
        std::condition_variable changed;
        std::list<Entry> entries;

        // Takes out the threads that have ended and joins them.
        void joinEnded()
        {
            std::list<Entry> ended;
            {
                const std::lock_guard<std::mutex> l(lock);
                for (auto e = entries.begin(); e != entries.end();)
                {
                    const auto next = std::next(e);
                    if (e->ended)
                        ended.splice(ended.end(), entries, e);
                    e = next;
                }
            }
            for (auto& e : ended)
                e.thread.join();
        }
    };

    // Never destroyed: threads left behind may still run while the program ends.
    RequestThreadList& requestThreads()
    {
        static auto* threads = new RequestThreadList();
        return *threads;
    }
}

void RequestThreads::start(std::function<void()> work)
{
    auto& list = requestThreads();
    const std::lock_guard<std::mutex> l(list.lock);
    const auto entry = list.entries.emplace(list.entries.end());
    try
    {
        entry->thread = std::thread([&list, entry, w = std::move(work)]() mutable {
            list.joinEnded();
            w();
            w = nullptr; // what the work holds goes before the thread counts as ended
            {
                const std::lock_guard<std::mutex> ending(list.lock);
                entry->ended = true;
            }
            list.changed.notify_all();
        });
    }
    catch (...)
    {
        list.entries.erase(entry);
        throw;
    }
}

bool RequestThreads::waitUntilNoneRuns(int timeoutMs)
{
    auto& list = requestThreads();
    std::list<RequestThreadList::Entry> ended;
    {
        std::unique_lock<std::mutex> l(list.lock);
        const auto allEnded = [&list] {
            return std::all_of(list.entries.begin(), list.entries.end(), [](const auto& e) { return e.ended; });
        };
        if (! list.changed.wait_for(l, std::chrono::milliseconds(timeoutMs), allEnded))
            return false;
        ended.swap(list.entries);
    }
    for (auto& e : ended)
        e.thread.join();
    return true;
}

} // namespace cmn
