#pragma once
#include <JuceHeader.h>

#include <atomic>
#include <functional>

namespace juce
{
class Render3DManager;

/*  The timer with which a GPU-drawn display pulls its values on the message thread, made to
    stop while the display is at rest and to start again as soon as it has something new.

    Each tick calls tick(), which moves the display and returns whether it may still move
    without new input (false: it is at rest). A display at rest stops its timer; from then on
    the render thread, which polls its components at the frame rate anyway, asks hasNewValues()
    once per frame period, and when it answers true the poll is woken on the message thread: it
    ticks at once and runs its timer again. So a display at rest costs no wake-up of its own,
    and a new value reaches it within one frame period.

    hasNewValues runs on the render thread under the manager's poll lock, and only while the
    poll rests: the message thread does not tick meanwhile (waking takes the same lock), so it
    may read what the ticks write. It must not wait for the message thread.

    A derived poll whose hooks use its own members calls stop() in its destructor: stop()
    waits for a check under way and ends the watching, while the base destructor comes too
    late, when the derived part is already gone.

    A poll whose timer was stopped from outside (start() was not called, or stopTimer()) never
    rests and is never woken: its owner ticks it by calling timerCallback() itself.
*/
class DisplayPoll : public Timer,
                    private AsyncUpdater
{
public:
    DisplayPoll (Render3DManager& manager, int intervalMs);
    ~DisplayPoll() override;

    std::function<bool()> tick;
    std::function<bool()> hasNewValues;

    // Message thread: polls from now on (ticking once at once when asked to), resting or not.
    void start (bool tickNow = false);
    // Message thread: no more ticks and no watching until start.
    void stop();

    bool isResting() const noexcept { return resting.load(); }
    int getIntervalMs() const noexcept { return intervalMs; }

    // Message thread: one tick; a running poll that comes to rest stops its timer here.
    void timerCallback() override;

    // Render thread (Render3DManager): wakes a resting poll that has new values.
    void wakeIfNew();

private:
    void handleAsyncUpdate() override;
    void setResting (bool);

    Render3DManager& manager;
    const int intervalMs;
    std::atomic<bool> resting { false }, wakePosted { false };

    JUCE_DECLARE_NON_COPYABLE (DisplayPoll)
};
} // namespace juce
