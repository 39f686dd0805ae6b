// One band of the side-chain equaliser: the filter in the signal path, a twin that only follows
// the band's design for the editor's curve, and the band's used and switched-off flags.
#pragma once

#include "engine/eq/BandFilter.h"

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
} // namespace peq
