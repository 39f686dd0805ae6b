/*
 * Maps the analyser view parameters onto the input, output and side channels of the pre/post
 * analyser and onto the conflict analyser. Each switch change goes through setSwitch, which
 * records the channel's state so that the channel is re-enabled only when it leaves Off. Speed
 * changes skip channels held at Frz, so their decay stays at 1.
 */
#include "engine/analysers/AnalyserViewControl.h"

namespace peq
{

AnalyserViewControl::AnalyserViewControl (PrePostFFTAnalyzer<float>& io, ConflictAnalyzer<float>& c)
    : inOut (io), conflict (c)
{
}

float AnalyserViewControl::speedFactorForIndex (int index) noexcept
{
    static constexpr float factors[] = { 0.90f, 0.93f, 0.95f, 0.98f, 0.99f, 1.0f };
    // An out-of-range index clamps to the nearest end: index 7 gives 1.0 and index -1 gives 0.90.
    return factors[juce::jlimit (0, 5, index)];
}

float AnalyserViewControl::tiltForIndex (int index) noexcept
{
    static constexpr float tilts[] = { 0.0f, 1.5f, 3.0f, 4.5f, 6.0f };
    return tilts[juce::jlimit (0, 4, index)];
}

AnalyzerChannel<float>& AnalyserViewControl::channel (int index) noexcept
{
    // Any index other than 0 or 1 selects the side channel.
    return index == 0 ? inOut.inputChannel : (index == 1 ? inOut.outputChannel : inOut.sideChannel);
}

void AnalyserViewControl::enable (int index, bool shouldBeEnabled)
{
    if (index == 0)      inOut.setInEnabled (shouldBeEnabled);
    else if (index == 1) inOut.setOutEnabled (shouldBeEnabled);
    else                 inOut.setSideEnabled (shouldBeEnabled);
}

void AnalyserViewControl::setSwitch (int index, int value)
{
    index = juce::jlimit (0, 2, index);
    value = juce::jlimit ((int) off, (int) frozen, value);
    const auto previous = switches[index];
    switches[index] = value;

    // A switch at Off disables its channel and leaves that channel's decay factor as it was.
    if (value == off)
    {
        enable (index, false);
        return;
    }

    if (previous == off)
        enable (index, true);

    // Frz uses decay 1, so a bin can only rise. On takes the current speed factor, which is 0.95
    // until setSpeed changes it.
    channel (index).decayFactor = value == frozen ? 1.0f : speedFactor;
}

void AnalyserViewControl::setSpeed (int index)
{
    speedFactor = speedFactorForIndex (index);
    for (int c = 0; c < 3; ++c)
        if (switches[c] != frozen)
            channel (c).decayFactor = speedFactor;
}

void AnalyserViewControl::setTilt (int index)
{
    const auto t = tiltForIndex (index);
    for (int c = 0; c < 3; ++c)
        channel (c).tilt = t;
}

bool AnalyserViewControl::parameterChanged (const juce::String& id, float v)
{
    // Choice indices and switch states arrive as floats and are rounded: 1.6 becomes 2 (Frz).
    const auto index = juce::roundToInt (v);

    if (id == "fft_in_on")               setSwitch (0, index);
    else if (id == "fft_out_on")         setSwitch (1, index);
    else if (id == "fft_side_on")        setSwitch (2, index);
    else if (id == "fft_speed")          setSpeed (index);
    else if (id == "fft_tilt")           setTilt (index);
    else if (id == "conflict_on")        { conflict.conflictOn = v != 0.0f; conflict.updateRunning(); }
    else if (id == "conflict_strength")  conflict.strength = v * 0.75f;
    else if (id == "conflict_scale")     conflict.scale = v;
    else                                 return false;

    return true;
}

} // namespace peq
