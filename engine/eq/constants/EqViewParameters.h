// The equaliser's view parameters: band selection and highlight, the display's dB range and the
// analyser settings. They live in the processor's second tree "otherState", apart from the
// product's automatable parameters.
#pragma once

#include <JuceHeader.h>
#include <memory>

namespace peq
{
// The twelve view parameters, in their fixed order, for the caller to move into a layout.
juce::Array<std::unique_ptr<juce::RangedAudioParameter>> addEqPanelParameters();
} // namespace peq
