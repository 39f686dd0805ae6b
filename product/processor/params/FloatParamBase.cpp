/*
 * Helpers for float parameter text: the number of decimals an interval needs, a formatter that
 * trims and shortens, and the shared side-chain processing choice list.
 */
#include "product/processor/params/FloatParamBase.h"

#include <cmath>

int decimalsForInterval(float interval)
{
    int decimals = 0;
    double step = (double) interval;
    // The step is scaled by 10 until it is whole within a relative tolerance, at most 6 times. For
    // example, 0.25 becomes 2.5 and then 25, giving 2 decimals. A step of 0 or less gives 0.
    while (decimals < 6 && step > 0.0 && std::abs(step - std::round(step)) > 1.0e-6 * std::max(1.0, step))
    {
        step *= 10.0;
        ++decimals;
    }
    return decimals;
}

juce::String floatValueToText(float value, int maximumLength, int decimals)
{
    auto format = [value](int places)
    {
        // For example, 2.50 becomes "2.5", and -0.0 becomes "0".
        auto text = places > 0 ? juce::String((double) value, places) : juce::String(juce::roundToInt(value));
        if (text.containsChar('.'))
            text = text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
        if (text == "-0")
            text = "0";
        return text;
    };

    auto text = format(decimals);
    // For example, 123.456 with 3 decimals and a maximum length of 5 gives "123.456", then
    // "123.46", then "123.5".
    while (maximumLength > 0 && text.length() > maximumLength && decimals > 0)
        text = format(--decimals);
    return text;
}

const juce::StringArray& sideChainProcessingChoices()
{
    // The list is built once, on first use, and shared by every caller.
    static const juce::StringArray choices { "Stereo", "Mid Only", "Side Only", "Mid to Side", "Side to Mid" };
    return choices;
}
