// Where the frequency labels and the minor grid lines of the equaliser display lie, as fractions
// of the width along the logarithmic frequency axis.
#pragma once

#include <JuceHeader.h>
#include <utility>

namespace peq
{
// For each label ("20", "1k", ...) its position; between 20 and 50, 50 and 100, 200 and 500,
// 500 and 1k, 2k and 5k, 5k and 10k the minor lines at the round values in between.
void computeFreqGridPositions(std::pair<double, double> axis, const juce::StringArray& labels,
                              juce::Array<float>& labelPositions, juce::Array<float>& minorPositions);
} // namespace peq
