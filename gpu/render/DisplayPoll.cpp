/*
 * Runs the poll's rest-and-wake cycle: message-thread ticks stop the timer once the display is at
 * rest, the render thread's wakeIfNew posts one async wake when new values appear, and
 * handleAsyncUpdate restarts ticking.
 */
#include "gpu/render/DisplayPoll.h"

#include "gpu/render/Render3DManager.h"

namespace juce
{
DisplayPoll::DisplayPoll (Render3DManager& m, int interval)
    : manager (m), intervalMs (interval)
{
    manager.addDisplayPoll (this);
}

DisplayPoll::~DisplayPoll()
{
    stopTimer();
    // Waits for a render-thread check of this poll that may be under way.
    manager.removeDisplayPoll (this);
    cancelPendingUpdate();
}

void DisplayPoll::setResting (bool shouldRest)
{
    // The manager's poll lock orders this with the render thread's checks; clearing wakePosted
    // lets a later rest post one wake again.
    const ScopedLock sl (manager.getDisplayPollLock());
    resting = shouldRest;
    wakePosted = false;
}

void DisplayPoll::start (bool tickNow)
{
    setResting (false);
    startTimer (intervalMs);

    if (tickNow)
        timerCallback();
}

void DisplayPoll::stop()
{
    stopTimer();
    setResting (false);
    cancelPendingUpdate();
}

void DisplayPoll::timerCallback()
{
    const auto moving = tick == nullptr || tick();

    if (! moving && isTimerRunning())
    {
        stopTimer();
        setResting (true);
    }
}

void DisplayPoll::wakeIfNew()
{
    // wakePosted keeps several frame checks from posting more than one wake before the message
    // thread runs it.
    if (! resting.load() || wakePosted.load() || hasNewValues == nullptr || ! hasNewValues())
        return;

    wakePosted = true;
    triggerAsyncUpdate();
}

void DisplayPoll::handleAsyncUpdate()
{
    if (resting.load())
        start (true);
}
} // namespace juce
