#pragma once

#include <JuceHeader.h>

namespace cmn
{

/** The value range of the input and output gain controls: 0 to 1 without interval or skew,
    whose three conversion functions all clamp the value to the range. The gain law itself
    (v = exp ((dB - 6) * 0.05)) lives in the converters of the processor and the fader. */
template <typename T>
juce::NormalisableRange<T> makeLevelFaderRange()
{
    auto clampToRange = [] (T start, T end, T v) { return juce::jlimit (start, end, v); };
    return juce::NormalisableRange<T> (T (0), T (1), clampToRange, clampToRange, clampToRange);
}

} // namespace cmn
