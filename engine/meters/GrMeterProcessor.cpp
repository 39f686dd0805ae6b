#include "engine/meters/GrMeterProcessor.h"

namespace mtr
{

GrMeterProcessor::GrMeterProcessor()
{
    for (auto& v : gr)
        v = 0.0f;
    isGainReduction = true;
}

void GrMeterProcessor::prepare (int channels, int /*blockSize*/, double rate)
{
    sampleRate = rate;
    numChannels = juce::jmax (0, channels);
    clearValues();
}

void GrMeterProcessor::clearValues()
{
    const juce::ScopedLock sl (meterLock);
    for (int c = 0; c < maxChannels; ++c)
    {
        gr[c] = 0.0f;
        grHold[c] = 0.0f;
        holdTimer[c] = 0.0f;
    }
}

void GrMeterProcessor::update (int c, int, float dt, float v, float, float)
{
    if (! juce::isPositiveAndBelow (c, maxChannels))
        return;

    // A reduction that is not a finite number would stay in the state for good: +inf is no
    // reduction, -inf and NaN read as the deepest one. A deeper finite one reads as the deepest
    // too, since the bar and its hold would take as long to come back as from its whole depth.
    if (! (std::abs (v) <= std::numeric_limits<float>::max()))
        v = v > 0.0f ? 0.0f : deepestDb;
    else
        v = juce::jmax (v, deepestDb);

    // Released gain reduction: deeper values at once, back towards 0 at 78 / (1.5 Tr) dB per second.
    auto g = gr[c].load();
    g = v <= g ? v : juce::jmin (v, g + 78.0f * dt / (1.5f * releaseTime));
    gr[c] = juce::jmin (g, 0.0f);

    // Hold: kept for H seconds, then 26/3 dB per second towards the current value.
    const auto w = juce::jmin (v, 0.0f);
    if (grHold[c] >= w)
    {
        grHold[c] = w;
        holdTimer[c] = 0.0f;
    }
    else
    {
        holdTimer[c] += dt;
        if (holdTimer[c] >= holdTime)
            grHold[c] = juce::jmin (w, grHold[c] + 26.0f * dt / 3.0f);
    }
    grHold[c] = juce::jmin (grHold[c], 0.0f);
}

void GrMeterProcessor::readState (MeterSnapshot& s)
{
    const juce::ScopedLock sl (meterLock);
    const auto n = juce::jmin (numChannels.load(), maxChannels);
    for (int c = 0; c < n; ++c)
    {
        s.peak[c] = gr[c].load();
        s.peakHold[c] = grHold[c];
    }
}

float GrMeterProcessor::getLevel (int channel)
{
    return juce::isPositiveAndBelow (channel, maxChannels) ? gr[channel].load() : 0.0f;
}

void destroyGrMeterProcessor (GrMeterProcessor* meter)
{
    delete meter;
}

} // namespace mtr
