#pragma once

#include <JuceHeader.h>

#include "engine/analysers/ConflictAnalyzer.h"
#include "engine/analysers/PrePostFFTAnalyzer.h"

namespace peq
{

/** Applies the equaliser's analyser view parameters ("fft_in_on", "fft_out_on",
    "fft_side_on", "fft_speed", "fft_tilt", "conflict_on", "conflict_strength",
    "conflict_scale") to the two analysers. It remembers each switch's last value, since a
    switch enables its channel only when it was Off before, and the current speed factor,
    which a switch at "Frz" (decay 1: the spectrum only rises) does not take. */
class AnalyserViewControl
{
public:
    enum Switch { off = 0, on = 1, frozen = 2 };

    AnalyserViewControl (PrePostFFTAnalyzer<float>& inOut, ConflictAnalyzer<float>& conflict);

    /** Handles one view parameter (value as the listener receives it: choice index, switch
        state or plain value); returns false for any other ID. Message thread. */
    bool parameterChanged (const juce::String& parameterID, float newValue);

    void setSwitch (int channelIndex, int value);   // 0 input, 1 output, 2 side
    void setSpeed (int index);
    void setTilt (int index);

    float getSpeedFactor() const noexcept { return speedFactor; }
    int getSwitch (int channelIndex) const noexcept { return switches[juce::jlimit (0, 2, channelIndex)]; }

    static float speedFactorForIndex (int index) noexcept;
    static float tiltForIndex (int index) noexcept;

private:
    AnalyzerChannel<float>& channel (int index) noexcept;
    void enable (int index, bool shouldBeEnabled);

    PrePostFFTAnalyzer<float>& inOut;
    ConflictAnalyzer<float>& conflict;
    float speedFactor = 0.95f;
    int switches[3] = { on, on, off };
};

} // namespace peq
