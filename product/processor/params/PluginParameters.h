#pragma once

#include <JuceHeader.h>

// The product's layout hook: appends the 18 compressor parameters and then the 21 side-chain
// band parameters to the framework's layout.
void createPluginParameters(juce::AudioProcessorValueTreeState::ParameterLayout& layout);

// The 18 compressor parameters, in layout order.
std::vector<std::unique_ptr<juce::RangedAudioParameter>> createCompressorParameters();
