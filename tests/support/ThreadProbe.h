// Tells whether some thread of this process is blocked waiting for a given mutex, from the
// kernel's view of each thread's current system call (Linux). A pthread mutex (and so a
// juce::CriticalSection, which is one) waits in futex() on its own first word.
#pragma once

#include "tests/support/WaitUntil.h"

#include <JuceHeader.h>

#include <atomic>
#include <cstdint>
#include <future>

namespace sorvane_test
{
constexpr long futexCall = 202;   // x86_64

inline bool aThreadWaitsOn (const void* mutex)
{
    const auto address = (std::uintptr_t) mutex;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto fields = juce::StringArray::fromTokens (task.getChildFile ("syscall").loadFileAsString().trim(), " ", "");
        if (fields.size() >= 2 && fields[0].getLargeIntValue() == futexCall
            && (std::uintptr_t) fields[1].substring (2).getHexValue64() == address)
            return true;
    }
    return false;
}

// The kernel's ids of this process's threads that carry the name (as a thread sets it for
// itself; the kernel keeps its first 15 characters).
inline juce::StringArray threadsNamed (const juce::String& name)
{
    juce::StringArray ids;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name.substring (0, 15))
            ids.add (task.getFileName());
    return ids;
}

inline bool aThreadIsNamed (const juce::String& name)
{
    return ! threadsNamed (name).isEmpty();
}

// The number of the system call a thread is blocked in, or -1 while it runs (or is gone).
inline long blockingCallOf (const juce::String& threadId)
{
    const auto fields = juce::StringArray::fromTokens (
        juce::File ("/proc/self/task").getChildFile (threadId).getChildFile ("syscall").loadFileAsString().trim(), " ", "");
    return fields.size() >= 2 ? (long) fields[0].getLargeIntValue() : -1;
}

// Whether a thread waits to write under the lock (or writes): while a reader holds it, a reader
// on another thread is turned away only then.
inline bool aWriterWaitsOn (juce::ReadWriteLock& lock)
{
    return std::async (std::launch::async, [&lock] {
               if (! lock.tryEnterRead())
                   return true;
               lock.exitRead();
               return false;
           }).get();
}

// Waits (bounded) until some thread is blocked on the mutex.
inline bool waitUntilAThreadWaitsOn (const void* mutex, int timeoutMs = 30000)
{
    return waitUntil ([mutex] { return aThreadWaitsOn (mutex); }, timeoutMs);
}

// Collects what is written to JUCE's log while it exists; JUCE logs a thread it kills.
struct ThreadKillWatch : juce::Logger
{
    ThreadKillWatch() { juce::Logger::setCurrentLogger (this); }
    ~ThreadKillWatch() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        if (message.contains ("killing thread"))
            killed = true;
    }

    std::atomic<bool> killed { false };
};
} // namespace sorvane_test
