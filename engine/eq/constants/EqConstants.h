// Program-wide constants of the equaliser library: the choice texts of the band and view
// parameters and the normalised ranges of band frequency, gain and Q and of the view values.
// Each object is built once (inline variables carry a thread-safe one-time guard) and never
// written afterwards, so every thread, the audio thread included, reads them without a lock.
#pragma once

#include <JuceHeader.h>

namespace peq
{
// Band filter types; the index is the value of a band's "type" choice parameter.
inline const juce::StringArray filterTypes { "Peak", "Low Shelf", "Low Pass", "High Shelf",
                                             "High Pass", "Notch", "Band Pass", "Tilt Shelf" };

// Band slopes; index 0..6 stands for the cascade orders 1, 2, 4, 6, 8, 12, 16.
inline const juce::StringArray filterSlopes { "6 dB/oct", "12 dB/oct", "24 dB/oct", "36 dB/oct",
                                              "48 dB/oct", "72 dB/oct", "96 dB/oct" };

// The band numbers "1" to "16" of the band selection.
juce::StringArray makeBandNumbers();
inline const juce::StringArray bandNumbers = makeBandNumbers();

inline const juce::StringArray maximumDbChoices { "6 dB", "12 dB", "30 dB" };
inline const juce::StringArray fftInChoices { "Off", "On", "Frz" };
inline const juce::StringArray fftOutChoices { "Off", "On", "Frz" };
inline const juce::StringArray fftSideChoices { "Off", "On", "Frz" };
inline const juce::StringArray fftOrderChoices { "Low", "Medium", "High" };
inline const juce::StringArray fftSpeedChoices { "Very Fast", "Fast", "Medium", "Slow", "Very Slow", "Frozen" };
inline const juce::StringArray fftTiltChoices { "0 dB/oct", "1.5 dB/oct", "3 dB/oct", "4.5 dB/oct", "6 dB/oct" };
inline const juce::StringArray conflictOnChoices { "Off", "On" };

// Skews are log(0.5) / log((centre - start) / (end - start)): the centre value sits at
// mid-travel (1000 Hz, Q 1, scale 1).
inline const juce::NormalisableRange<float> freqRange { 10.0f, 20000.0f, 0.1f, 0.23064294f };
inline const juce::NormalisableRange<float> gainRange { -30.0f, 30.0f, 0.01f, 1.0f };
inline const juce::NormalisableRange<float> qRange { 0.025f, 40.0f, 0.001f, 0.1866524f };
inline const juce::NormalisableRange<float> conflictStrengthRange { 0.0f, 1.0f, 0.001f, 1.0f };
inline const juce::NormalisableRange<float> conflictScaleRange { 0.0f, 6.0f, 0.001f, 0.3868528f };
inline const juce::NormalisableRange<float> highlightedBandRange { -1.0f, 2.0f, 1.0f, 1.0f };

// Cascade order of each slope index (6 dB per octave per order).
inline constexpr int slopeOrders[] { 1, 2, 4, 6, 8, 12, 16 };
} // namespace peq
