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
    // been joined, and joins those that no one else is joining. Returns whether none runs any
    // more: true only once every thread started before the call has been joined, whichever
    // waiter (or new thread) joined it.
    static bool waitUntilNoneRuns (int timeoutMs)
    {
        auto& list = threads();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::max (0, timeoutMs));
        std::list<Entry> ended;
        {
            std::unique_lock<std::mutex> l (list.lock);
            const auto allEnded = [&list] {
                return std::all_of (list.entries.begin(), list.entries.end(), [] (const Entry& e) { return e.ended; });
            };
            if (! list.changed.wait_until (l, deadline, allEnded))
                return false;
            list.take (ended, list.entries.begin(), list.entries.end());
        }
        list.join (ended);
        // Threads that another waiter, or a new thread, took out before are joined there.
        std::unique_lock<std::mutex> l (list.lock);
        return list.changed.wait_until (l, deadline, [&list] { return list.beingJoined == 0; });
    }

    // How many of the threads started here still run: those whose work has not ended, and those
    // that have ended it and are being joined.
    static int numberRunning()
    {
        auto& list = threads();
        const std::lock_guard<std::mutex> l (list.lock);
        return (int) list.beingJoined
             + (int) std::count_if (list.entries.begin(), list.entries.end(), [] (const Entry& e) { return ! e.ended; });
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
        size_t beingJoined = 0; // taken out of `entries` and not joined yet

        // Moves the given entries into `out`, to be joined by the caller. Called under the lock.
        void take (std::list<Entry>& out, std::list<Entry>::iterator from, std::list<Entry>::iterator to)
        {
            const auto before = out.size();
            out.splice (out.end(), entries, from, to);
            beingJoined += out.size() - before;
        }

        // Joins threads taken out before, and tells the waiters.
        void join (std::list<Entry>& taken)
        {
            for (auto& e : taken)
                e.thread.join();
            {
                const std::lock_guard<std::mutex> l (lock);
                beingJoined -= taken.size();
            }
            taken.clear();
            changed.notify_all();
        }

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
                        take (ended, e, next);
                    e = next;
                }
            }
            if (! ended.empty())
                join (ended);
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
