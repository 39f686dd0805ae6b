// Runs the JUCE message loop on the calling (message) thread until a condition holds, with a
// time limit so a broken hand-over fails the test instead of hanging it.
#pragma once

#include <JuceHeader.h>

#include <functional>

namespace sorvane_test
{

// Runs the message loop in short slices until `condition` holds or `timeoutMs` has passed;
// returns whether it holds. The condition is asked once more after the time is up, so a
// result that arrived in the last slice still counts. The time-out only bounds a failing test.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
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

} // namespace sorvane_test
