/*
 * Steps linear value animations from a timer. Each animation gets its start time on the first call
 * to begin. Each frame, the animator delivers every animation's value at the clock time, then
 * drops those whose duration has passed. The timer starts when an animation is added and stops
 * when the list empties. Everything touching the list holds the public lock, which callers may
 * also take to group several calls.
 */
#include "eq_widgets/Animator.h"

namespace peq
{
ParametricAnimation::ParametricAnimation(int animationId, double start, double end, double duration, ValueCallback cb)
    : id(animationId), startValue(start), endValue(end), durationMs(duration), onValue(std::move(cb))
{
}

void ParametricAnimation::begin(double nowMs) noexcept
{
    // A negative start time means unset, so only the first call fixes it.
    if (startTimeMs < 0.0)
        startTimeMs = nowMs;
}

double ParametricAnimation::valueAt(double nowMs)
{
    begin(nowMs);
    // A zero or negative duration jumps straight to the end value.
    if (durationMs <= 0.0)
        return endValue;
    // Example: from 1.5 to 0 over 1000 ms, 250 ms in gives progress 0.25 and value 1.125. Past
    // 1000 ms the value stays at 0.
    const double progress = juce::jlimit(0.0, 1.0, (nowMs - startTimeMs) / durationMs);
    return startValue + (endValue - startValue) * progress;
}

bool ParametricAnimation::isFinishedAt(double nowMs) const noexcept
{
    // An animation that never started is never finished.
    return startTimeMs >= 0.0 && nowMs - startTimeMs >= durationMs;
}

void ParametricAnimation::deliver(double value) const
{
    if (onValue)
        onValue(value);
}

// A rate of zero or less becomes one frame per second.
Animator::Animator(int fps, Clock c) : framesPerSecond(juce::jmax(1, fps)), clock(std::move(c))
{
}

Animator::~Animator()
{
    // The timer stops first, so no frame starts while the list is cleared.
    stopTimer();
    const juce::ScopedLock sl(lock);
    animations.clear();
}

double Animator::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void Animator::addAnimation(std::unique_ptr<ParametricAnimation> animation)
{
    if (animation == nullptr)
        return;
    animation->begin(now());
    {
        const juce::ScopedLock sl(lock);
        animations.push_back(std::move(animation));
    }
    if (! isTimerRunning())
        startTimerHz(framesPerSecond);
}

bool Animator::isAnimating(int id) const
{
    const juce::ScopedLock sl(lock);
    for (auto& a : animations)
        if (a->getId() == id)
            return true;
    return false;
}

int Animator::getNumAnimations() const
{
    const juce::ScopedLock sl(lock);
    return (int) animations.size();
}

void Animator::cancelAnimation(int id, bool moveToEnd)
{
    const juce::ScopedLock sl(lock);
    for (auto it = animations.begin(); it != animations.end();)
    {
        if ((*it)->getId() == id)
        {
            // Taken out of the list before its callback runs, so the callback sees it already
            // gone.
            auto removed = std::move(*it);
            it = animations.erase(it);
            if (moveToEnd)
                removed->deliver(removed->getEndValue());
        }
        else
        {
            ++it;
        }
    }
}

void Animator::processFrame()
{
    const double t = now();
    const juce::ScopedLock sl(lock);

    // A callback may add or cancel animations: walk a snapshot of the current ones by index.
    for (size_t i = 0; i < animations.size();)
    {
        auto* a = animations[i].get();
        const double value = a->valueAt(t);
        const bool finished = a->isFinishedAt(t);
        a->deliver(value);
        // A callback may have changed the list, so the entry is erased only if it is still at this
        // index.
        if (i < animations.size() && animations[i].get() == a && finished)
            animations.erase(animations.begin() + (std::ptrdiff_t) i);
        else
            ++i;
    }

    // addAnimation restarts the timer once there is something to run.
    if (animations.empty())
        stopTimer();
}
} // namespace peq
