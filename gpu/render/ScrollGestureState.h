#pragma once

/*  Whether a scroll gesture (trackpad scrolling, or a device that reports gesture phases) is in
    progress, for the whole process. It is fed with each scroll event's gesture phase; where the
    platform has no gesture phases nothing feeds it and it stays false.
*/
struct ScrollGestureState
{
    // Gesture phases of a scroll event, with the platform's values.
    enum Phase
    {
        phaseNone = 0,
        phaseBegan = 1,
        phaseStationary = 2,
        phaseChanged = 4,
        phaseEnded = 8,
        phaseCancelled = 16,
        phaseMayBegin = 32
    };

    // Began sets the flag; ended and cancelled clear it; every other phase leaves it. The
    // momentum phase is not looked at, so inertial scrolling after the fingers lift counts
    // as ended.
    void scrollEventOccurred (int phase) noexcept
    {
        if (phase == phaseBegan)
            isScrolling = true;
        else if (phase == phaseEnded || phase == phaseCancelled)
            isScrolling = false;
    }

    bool isScrolling = false;
};

// The one state of the process, shared by every translation unit that includes this header.
inline ScrollGestureState* const scrollGestureState = []
{
    static ScrollGestureState state;
    return &state;
}();
