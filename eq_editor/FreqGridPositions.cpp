/*
 * Maps frequency labels and minor grid values to 0..1 positions on a logarithmic axis between
 * axis.first and axis.second.
 */
#include "eq_editor/FreqGridPositions.h"

#include <cmath>

namespace peq
{
void computeFreqGridPositions(std::pair<double, double> axis, const juce::StringArray& labels,
                              juce::Array<float>& labelPositions, juce::Array<float>& minorPositions)
{
    // Example: axis 10..22000, value 100 gives (ln 100 - ln 10) / (ln 22000 - ln 10), about 0.299.
    const float logLow = std::log((float) axis.first);
    const float logRange = std::log((float) axis.second) - logLow;
    const auto position = [&](int value) { return (std::log((float) value) - logLow) / logRange; };

    struct Span
    {
        int from, to, step;
    };
    static constexpr Span spans[] { { 20, 50, 10 }, { 50, 100, 10 }, { 200, 500, 100 },
                                    { 500, 1000, 100 }, { 2000, 5000, 1000 }, { 5000, 10000, 1000 } };

    int previous = 0;
    for (const auto& label : labels)
    {
        int value = label.getIntValue();
        // A 'k' anywhere in the label multiplies its leading integer, so "2k" becomes 2000.
        if (label.containsChar('k'))
            value *= 1000;
        labelPositions.add(position(value));

        // Minor lines are added only when the previous and current labels exactly match a span's
        // ends; labels 20 then 50 add lines at 30 and 40.
        for (const auto& span : spans)
            if (span.from == previous && span.to == value)
                for (int v = span.from + span.step; v < span.to; v += span.step)
                    minorPositions.add(position(v));
        previous = value;
    }
}
} // namespace peq
