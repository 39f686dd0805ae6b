// Runs the JUCE message loop on the calling (message) thread until a condition holds, with a
// time limit so a broken hand-over fails the test instead of hanging it.
#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <functional>
#include <memory>

namespace sorvane_test
{

// Runs the message loop in short slices until `condition` holds or `timeoutMs` has passed;
// returns whether it holds. The condition is asked once more after the time is up, so a
// result that arrived in the last slice still counts. The time-out only bounds a failing test.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    return true;
}

// Runs the message loop until every message posted before this call has been handled, and
// returns what `look` answers at that moment, before any message posted later is handled: a
// timer that those messages started has not ticked yet. False if that never comes.
inline bool lookAfterPostedMessages(const std::function<bool()>& look)
{
    // The message queue is first in, first out, and a timer's tick is a message posted when
    // it is due, so it comes after this one.
    auto seen = std::make_shared<std::atomic<int>>(-1);
    juce::MessageManager::callAsync([seen, look] { seen->store(look() ? 1 : 0); });
    pumpUntil([&] { return seen->load() >= 0; });
    return seen->load() == 1;
}

// Runs the message loop for at least `minimumMs` (so timers due by then fire), then until every
// message posted before that point has been handled, for `rounds` rounds so that what those
// handlers post in turn is handled too. A fixed time slice alone is not enough on a loaded
// machine: the thread may not get the processor for longer than the slice.
inline void flushMessages(int minimumMs = 0, int rounds = 3)
{
    auto* mm = juce::MessageManager::getInstance();
    if (minimumMs > 0)
        mm->runDispatchLoopUntil(minimumMs);
    for (int r = 0; r < rounds; ++r)
        lookAfterPostedMessages([] { return true; });
}

} // namespace sorvane_test
