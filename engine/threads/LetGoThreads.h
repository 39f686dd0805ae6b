// The threads the program lets go: threads that may outlive whoever started them, as the
// finisher that keeps a worker until its thread has ended, or a web request (or its stop) that
// a slow host-name lookup holds. They are all kept in one list, each joined once it has ended:
// every new one joins those that ended before it started, and waitUntilNoneRuns joins all.
//
// Whoever must not go on while one of them runs waits there: the program as the last step of
// quitting, before static state (the framework's, the network library's) is torn down under
// them, and tests that let a worker go. The wait orders everything such a thread did before the
// waiter goes on.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <list>
#include <mutex>
#include <thread>

namespace cmn
{

class LetGoThreads
{
public:
    // Runs `work` on a new thread of the list. What `work` holds is released before the thread
    // counts as ended. Throws std::system_error, as std::thread does, when no thread can be made.
    static void start (std::function<void()> work)
    {
        auto& list = threads();
        const std::lock_guard<std::mutex> l (list.lock);
        const auto entry = list.entries.emplace (list.entries.end());
        try
        {
            entry->thread = std::thread ([&list, entry, w = std::move (work)]() mutable {
                list.joinEnded();
                w();
                w = nullptr;
                {
                    const std::lock_guard<std::mutex> ending (list.lock);
                    entry->ended = true;
                }
                list.changed.notify_all();
            });
        }
        catch (...)
        {
            list.entries.erase (entry);
            throw;
        }
    }

    // Waits at most `timeoutMs` (0: only looks) until every thread started here has ended and
    // joins them. Returns whether none runs any more.
    static bool waitUntilNoneRuns (int timeoutMs)
    {
        auto& list = threads();
        std::list<Entry> ended;
        {
            std::unique_lock<std::mutex> l (list.lock);
            const auto noneRuns = [&list] {
                return std::all_of (list.entries.begin(), list.entries.end(), [] (const Entry& e) { return e.ended; });
            };
            if (! list.changed.wait_for (l, std::chrono::milliseconds (std::max (0, timeoutMs)), noneRuns))
                return false;
            ended.swap (list.entries);
        }
        for (auto& e : ended)
            e.thread.join();
        return true;
    }

    // How many of the threads started here still run.
    static int numberRunning()
    {
        auto& list = threads();
        const std::lock_guard<std::mutex> l (list.lock);
        return (int) std::count_if (list.entries.begin(), list.entries.end(), [] (const Entry& e) { return ! e.ended; });
    }

private:
    struct Entry
    {
        std::thread thread;
        bool ended = false;
    };

    struct List
    {
        std::mutex lock;
        std::condition_variable changed;
        std::list<Entry> entries;

        // Takes out the threads that have ended and joins them.
        void joinEnded()
        {
            std::list<Entry> ended;
            {
                const std::lock_guard<std::mutex> l (lock);
                for (auto e = entries.begin(); e != entries.end();)
                {
                    const auto next = std::next (e);
                    if (e->ended)
                        ended.splice (ended.end(), entries, e);
                    e = next;
                }
            }
            for (auto& e : ended)
                e.thread.join();
        }
    };

    // One list for the whole program, never destroyed: a thread left behind may still run
    // while the program ends.
    static List& threads()
    {
        static auto* list = new List();
        return *list;
    }
};

} // namespace cmn
