#pragma once

#include <JuceHeader.h>

// Builds the product's processor. Defined once by the processor library the application links
// (the product's processor in the shipped program, a small processor of their own in tests).
// The caller owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
