// A second translation unit that includes the scroll-gesture header, so that the test can check
// that both units see one and the same state.
#include "gpu/render/ScrollGestureState.h"

ScrollGestureState* scrollGestureStateOfOtherUnit() { return scrollGestureState; }

void scrollEventInOtherUnit (int phase) { scrollGestureState->scrollEventOccurred (phase); }
