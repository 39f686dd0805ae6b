// The side-chain bands' parameter IDs. A band parameter is addressed as the band's prefix
// ("SC_Lo", "SC_Mid", "SC_Hi"), "_" and a short name ("used", "powered", "type", "slope", "freq",
// "gain", "q"), e.g. "SC_Mid_freq". The equaliser, its editor and the owner's parameter layout
// build and read band parameter IDs only through makeBandParamID / splitBandParamID.
#pragma once

#include <JuceHeader.h>
#include <array>
#include <string>
#include <utility>

namespace peq
{
// Band prefixes indexed by band (0, 1, 2).
inline const std::array<std::string, 3> bandPrefixes { "SC_Lo", "SC_Mid", "SC_Hi" };

// A band's short parameter names in layout order, and each one's default (plain value: used
// off, powered on, Peak, 12 dB/oct, 1000 Hz, 0 dB, Q 0.707).
inline constexpr const char* bandParameterNames[] { "used", "powered", "type", "slope", "freq", "gain", "q" };
inline constexpr float bandParameterDefaults[] { 0.0f, 1.0f, 0.0f, 1.0f, 1000.0f, 0.0f, 0.707f };

// Prefix, "_" and name; empty for a band above 2.
std::string makeBandParamID(const std::string& name, unsigned long band);

// {short name, band} of a band parameter ID; {empty, 0} when the ID carries no band prefix.
std::pair<juce::String, int> splitBandParamID(const juce::String& id);
} // namespace peq
