// The side-chain bands' parameter IDs and factories. A band parameter is addressed as the band's
// prefix ("SC_Lo", "SC_Mid", "SC_Hi"), "_" and a short name ("used", "powered", "type", "slope",
// "freq", "gain", "q"), e.g. "SC_Mid_freq". The equaliser engine and editor address band
// parameters only through makeBandParamID / splitBandParamID.
#pragma once

#include <JuceHeader.h>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Band prefixes indexed by band (0, 1, 2).
extern const std::array<std::string, 3> bandPrefixes;

// Prefix, "_" and name; empty for a band above 2.
std::string makeBandParamID(const std::string& name, unsigned long band);

// {short name, band} of a band parameter ID; {empty, 0} when the ID carries no band prefix.
std::pair<juce::String, int> splitBandParamID(const juce::String& id);

// The display name: makeBandParamID of the capitalised name with every "_" made a space.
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
