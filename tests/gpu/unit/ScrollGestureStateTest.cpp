/*
 * Checks that scrollEventOccurred sets isScrolling when a gesture begins and clears it when the
 * gesture ends or is cancelled. The phases in the last two cases leave the flag as it was. Also
 * checks that the process-wide scrollGestureState pointer is the same object in this unit and in
 * ScrollGestureStateOtherUnit.cpp.
 */
#include "gpu/render/ScrollGestureState.h"

#include <gtest/gtest.h>

#include <vector>

TEST (ScrollGestureState, FollowsGesturePhases)
{
    struct Case
    {
        const char* name;
        bool initial;
        std::vector<int> phases;
        std::vector<bool> after;
    };

    using S = ScrollGestureState;
    const Case cases[] = {
        { "whole gesture", false, { S::phaseBegan, S::phaseChanged, S::phaseChanged, S::phaseEnded }, { true, true, true, false } },
        { "cancelled", false, { S::phaseBegan, S::phaseCancelled }, { true, false } },
        { "wheel without phase keeps set flag", true, { S::phaseNone, S::phaseStationary, S::phaseMayBegin }, { true, true, true } },
        { "wheel without phase keeps clear flag", false, { S::phaseNone, S::phaseChanged }, { false, false } },
    };

    for (const auto& c : cases)
    {
        // A fresh local instance for each case, so the shared state is untouched here.
        ScrollGestureState state;
        state.isScrolling = c.initial;

        for (size_t i = 0; i < c.phases.size(); ++i)
        {
            state.scrollEventOccurred (c.phases[i]);
            EXPECT_EQ (state.isScrolling, c.after[i]) << c.name << ", event " << i;
        }
    }
}

// Both are defined in ScrollGestureStateOtherUnit.cpp, which reads and feeds the shared state from
// the other unit.
ScrollGestureState* scrollGestureStateOfOtherUnit();
void scrollEventInOtherUnit (int phase);

TEST (ScrollGestureState, OneSharedStatePerProcess)
{
    ASSERT_NE (scrollGestureState, nullptr);
    EXPECT_EQ (scrollGestureState, scrollGestureStateOfOtherUnit());
    // This holds only while nothing earlier in the process has left a gesture open on the shared
    // state.
    EXPECT_FALSE (scrollGestureState->isScrolling);

    // An event fed in one unit is seen in the other.
    scrollEventInOtherUnit (ScrollGestureState::phaseBegan);
    EXPECT_TRUE (scrollGestureState->isScrolling);
    scrollGestureState->scrollEventOccurred (ScrollGestureState::phaseEnded);
    EXPECT_FALSE (scrollGestureStateOfOtherUnit()->isScrolling);
}
