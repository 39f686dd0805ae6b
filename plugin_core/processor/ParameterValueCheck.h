#pragma once

#include <JuceHeader.h>

#include <optional>

namespace cmn
{

// The one check every stored parameter value passes before it is applied (state documents,
// A/B elements, presets): a value that is not a finite number counts as missing, any other
// value is clamped into [minValue, maxValue]. A damaged or crafted file therefore can never
// hand NaN or an out-of-range value to a parameter.
std::optional<float> checkStoredParameterValue(double value, float minValue, float maxValue) noexcept;

// Normalised value (0..1) to apply to `parameter` from the attribute of `element` named by
// the parameter's ID: the parameter's present normalised value when the attribute is missing
// or not a finite number, otherwise the stored number clamped to 0..1. Text that is not a
// number reads as 0.
float readNormalisedParameterValue(const juce::XmlElement& element,
                                   const juce::RangedAudioParameter& parameter);

// Plain value (in the parameter's own range) to apply from a stored property: the
// parameter's present plain value when `stored` is void or not a finite number, otherwise
// the number clamped to the parameter's range.
float readPlainParameterValue(const juce::var& stored, const juce::RangedAudioParameter& parameter);

} // namespace cmn
