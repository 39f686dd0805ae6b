#pragma once

#include <JuceHeader.h>

#include <functional>

namespace cmn
{

// A call made once, a given time from now, that goes away with its owner. Unlike
// juce::Timer::callAfterDelay, whose timer lives on until it fires even when the component it
// was meant for is gone, a pending call here is simply dropped when the owner is destroyed.
class DelayedCall : private juce::Timer
{
public:
    ~DelayedCall() override { stopTimer(); }

    // Replaces any call still pending.
    void start(int delayMs, std::function<void()> call)
    {
        pending = std::move(call);
        startTimer(juce::jmax(1, delayMs));
    }

    void cancel()
    {
        stopTimer();
        pending = nullptr;
    }

    bool isPending() const noexcept { return isTimerRunning(); }

    // Makes a pending call at once instead of at its time; nothing when none is pending.
    void callNow()
    {
        if (isPending())
            timerCallback();
    }

private:
    void timerCallback() override
    {
        stopTimer();
        auto call = std::move(pending);
        pending = nullptr;
        if (call)
            call();
    }

    std::function<void()> pending;
};

} // namespace cmn
