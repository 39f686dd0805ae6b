#include "plugin_core/processor/ParameterValueCheck.h"

#include <cmath>

namespace cmn
{

std::optional<float> checkStoredParameterValue(double value, float minValue, float maxValue) noexcept
{
    if (! std::isfinite(value))
        return std::nullopt;

    // Both bounds are floats, so the clamped double narrows to a float inside the range.
    return static_cast<float>(juce::jlimit(static_cast<double>(minValue), static_cast<double>(maxValue), value));
}

float readNormalisedParameterValue(const juce::XmlElement& element,
                                   const juce::RangedAudioParameter& parameter)
{
    const auto present = parameter.getValue();
    if (! element.hasAttribute(parameter.paramID))
        return present;

    return checkStoredParameterValue(element.getDoubleAttribute(parameter.paramID), 0.0f, 1.0f)
        .value_or(present);
}

float readPlainParameterValue(const juce::var& stored, const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto present = range.convertFrom0to1(parameter.getValue());
    if (stored.isVoid() || stored.isUndefined())
        return present;

    // Numbers read from XML arrive as text; anything that does not parse reads as 0.
    const auto number = stored.isString() ? stored.toString().getDoubleValue() : static_cast<double>(stored);
    return checkStoredParameterValue(number, range.start, range.end).value_or(present);
}

} // namespace cmn
