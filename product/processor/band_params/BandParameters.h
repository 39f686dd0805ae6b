// The side-chain bands' parameters and their factories, with IDs from the equaliser's band-ID
// scheme (engine/eq/constants/BandParamIDs.h), e.g. "SC_Mid_freq".
#pragma once

#include <JuceHeader.h>
#include <memory>
#include <string>
#include <vector>

// The display name: peq::makeBandParamID of the capitalised name with every "_" made a space.
std::string makeBandParamName(const std::string& name, unsigned long band);

juce::AudioParameterBool* createBandUsedParam(unsigned long band, bool automatable, bool meta);
juce::AudioParameterBool* createBandPoweredParam(unsigned long band, bool automatable, bool meta);
juce::AudioParameterChoice* createBandTypeParam(unsigned long band, bool automatable);
juce::AudioParameterChoice* createBandSlopeParam(unsigned long band, bool automatable);
juce::AudioParameterFloat* createBandFreqParam(unsigned long band, bool automatable);
juce::AudioParameterFloat* createBandGainParam(unsigned long band, bool automatable);
juce::AudioParameterFloat* createBandQParam(unsigned long band, bool automatable);

// The 21 band parameters in layout order (band 0, 1, 2; each "used", "powered", "type", "slope",
// "freq", "gain", "q"), with each band's automatable flags: the used flags are never automatable;
// powered and freq always are; type, gain and q only for the middle band; slope only for the outer
// bands.
std::vector<std::unique_ptr<juce::RangedAudioParameter>> createSideChainBandParameters();
