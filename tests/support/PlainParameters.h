// Reads and writes a processor's parameters by ID in plain units (dB, ratio, ...), the way a
// host does: through the parameter's own range and its notifying setter.
#pragma once

#include <JuceHeader.h>

#include <cmath>

namespace sorvane_test
{

inline juce::RangedAudioParameter* findRangedParameter(const juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (ranged->paramID == id)
                return ranged;
    return nullptr;
}

// Sets the parameter to a plain value; false when the processor has no parameter of that ID.
inline bool setPlainParameter(juce::AudioProcessor& processor, const juce::String& id, float value)
{
    auto* ranged = findRangedParameter(processor, id);
    if (ranged == nullptr)
        return false;
    ranged->setValueNotifyingHost(ranged->convertTo0to1(value));
    return true;
}

// The parameter's plain value; NaN when the processor has no parameter of that ID.
inline float plainParameter(const juce::AudioProcessor& processor, const juce::String& id)
{
    if (auto* ranged = findRangedParameter(processor, id))
        return ranged->convertFrom0to1(ranged->getValue());
    return std::nanf("");
}

} // namespace sorvane_test
