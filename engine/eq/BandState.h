// One band of the side-chain equaliser: the filter in the signal path, a twin that only follows
// the band's design for the editor's curve, and the band's used and switched-off flags.
#pragma once

#include "engine/eq/BandFilter.h"

#include <array>
#include <atomic>

namespace peq
{
struct BandState
{
    BandFilter audioFilter;
    BandFilter displayFilter;
    std::atomic<bool> off { false };  // "powered" is 0
    std::atomic<bool> used { false }; // "used" is not 0
};

// The equaliser's bands and their routings, in a block of their own: the editor's summing
// thread shares it, and a pass of that thread may end after the equaliser is gone.
struct BandSet
{
    static constexpr int numBands = 3;

    std::array<BandState, numBands> states;
    std::array<std::atomic<int>, numBands> routing {}; // 0 Stereo; no routing parameter exists here
};
} // namespace peq
