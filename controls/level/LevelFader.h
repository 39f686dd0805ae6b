#pragma once

// The gain fader's range, needed by the processor before the fader itself exists. The fader
// class grows here; keep getNormalisableRange forwarding to makeLevelFaderRange.
#include "controls/level/LevelFaderRange.h"

namespace cmn
{

class LevelFader
{
public:
    /** Range of the fader's slider (double) and of the "in_level"/"out_level" parameters (float). */
    template <typename T>
    static juce::NormalisableRange<T> getNormalisableRange() { return makeLevelFaderRange<T>(); }
};

} // namespace cmn
