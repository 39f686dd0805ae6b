// A small animation driver: a timer that steps the running animations a fixed number of frames
// per second against a clock (the millisecond counter unless one is injected). Animations are
// found by id and can be cancelled without being moved to their end value.
#pragma once

#include <JuceHeader.h>
#include <functional>
#include <memory>
#include <vector>

namespace peq
{
// One value running from a start to an end value over a duration, linearly, from the moment it
// is added to an animator.
class ParametricAnimation
{
public:
    using ValueCallback = std::function<void(double)>;

    ParametricAnimation(int id, double startValue, double endValue, double durationMs, ValueCallback onValue);

    int getId() const noexcept { return id; }
    double getEndValue() const noexcept { return endValue; }

    // Fixes the start time unless it is already set.
    void begin(double nowMs) noexcept;

    // The value at the given clock time; without a start time this time becomes the start.
    double valueAt(double nowMs);
    bool isFinishedAt(double nowMs) const noexcept;

    void deliver(double value) const;

private:
    const int id;
    const double startValue, endValue, durationMs;
    double startTimeMs = -1.0;
    ValueCallback onValue;
};

class Animator : private juce::Timer
{
public:
    using Clock = std::function<double()>; // milliseconds

    explicit Animator(int framesPerSecond, Clock clock = {});
    ~Animator() override;

    // Takes over the animation, starts its clock and starts the timer when it is not running.
    void addAnimation(std::unique_ptr<ParametricAnimation> animation);

    bool isAnimating(int id) const;
    int getNumAnimations() const;

    // Removes every animation with the id; with moveToEnd each delivers its end value first.
    void cancelAnimation(int id, bool moveToEnd);

    // One frame: delivers each animation's current value and drops the finished ones. The timer
    // calls it; tests may call it directly.
    void processFrame();

    bool isTimerRunning() const noexcept { return juce::Timer::isTimerRunning(); }
    int getFramesPerSecond() const noexcept { return framesPerSecond; }

    // Held while the animation list is looked up or changed.
    juce::CriticalSection lock;

private:
    void timerCallback() override { processFrame(); }
    double now() const;

    const int framesPerSecond;
    Clock clock;
    std::vector<std::unique_ptr<ParametricAnimation>> animations;

    JUCE_DECLARE_NON_COPYABLE(Animator)
};
} // namespace peq
