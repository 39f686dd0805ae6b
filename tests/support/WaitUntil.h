// Waits for a condition that another thread makes true, with a time limit so a broken
// hand-over fails the test instead of hanging it.
#pragma once

#include <JuceHeader.h>
#include <thread>

template <typename Condition>
bool waitUntil (Condition condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}
