/*
 * Checks the gain-reduction meter's ballistics. Values are fed through update under meterLock, and
 * results are read through getLevel or copied into a MeterSnapshot with readState. It starts with
 * no channels at 44.1 kHz until prepare sets both.
 */
#include <gtest/gtest.h>

#include "engine/meters/GrMeterProcessor.h"

using mtr::GrMeterProcessor;

namespace
{
    void step (GrMeterProcessor& m, float seconds, float value, float dt = 0.01f)
    {
        // Each step runs round(seconds / dt) updates on channel 0 while holding the meter lock,
        // for example 570 updates for 5.7 s.
        const juce::ScopedLock sl (m.meterLock);
        for (int i = 0; i < juce::roundToInt (seconds / dt); ++i)
            m.update (0, 0, dt, value, 0.0f, 0.0f);
    }
}

TEST (GrMeterProcessor, ReportsItselfAsGainReductionAndStartsUnprepared)
{
    GrMeterProcessor m;
    EXPECT_TRUE (m.isGainReduction);
    EXPECT_EQ (m.getNumChannels(), 0);
    EXPECT_EQ (m.getSampleRate(), 44100.0);
    m.prepare (2, 512, 48000.0);
    EXPECT_EQ (m.getNumChannels(), 2);
    EXPECT_EQ (m.getSampleRate(), 48000.0);
}

TEST (GrMeterProcessor, ReleasesAt52DbPerSecondAndHoldsSixSeconds)
{
    GrMeterProcessor m;
    m.prepare (2, 512, 48000.0);

    step (m, 0.01f, -12.0f);
    EXPECT_FLOAT_EQ (m.getLevel (0), -12.0f);

    // The level releases at 52 dB per second: after 0.1 s it has moved from -12 to -12 + 5.2 =
    // -6.8.
    step (m, 0.1f, 0.0f);
    EXPECT_NEAR (m.getLevel (0), -6.8f, 0.01f);
    step (m, 0.13f, 0.0f);
    EXPECT_NEAR (m.getLevel (0), 0.0f, 0.05f);
    step (m, 0.02f, 0.0f);
    EXPECT_EQ (m.getLevel (0), 0.0f);

    mtr::MeterSnapshot s;
    m.readState (s);
    EXPECT_FLOAT_EQ (s.peakHold[0], -12.0f);

    step (m, 5.7f, 0.0f);   // 5.95 s since the reduction ended
    m.readState (s);
    EXPECT_FLOAT_EQ (s.peakHold[0], -12.0f);
    // After 6.5 s in all, the hold has been falling for 0.5 s at 26/3 dB per second, which gives
    // about -7.67.
    step (m, 0.55f, 0.0f);
    m.readState (s);
    EXPECT_NEAR (s.peakHold[0], -12.0f + 26.0f / 3.0f * 0.5f, 0.1f);

    // A deeper reduction replaces both at once.
    step (m, 0.01f, -20.0f);
    m.readState (s);
    EXPECT_FLOAT_EQ (s.peak[0], -20.0f);
    EXPECT_FLOAT_EQ (s.peakHold[0], -20.0f);
}

TEST (GrMeterProcessor, PositiveValuesReadZeroAndOnlyPreparedChannelsAreWritten)
{
    GrMeterProcessor m;
    m.prepare (2, 512, 48000.0);
    step (m, 0.01f, 3.0f);
    EXPECT_EQ (m.getLevel (0), 0.0f);

    mtr::MeterSnapshot s;
    // The 99 sentinels show that readState writes only the two prepared channels, and never the
    // numChannels header.
    for (int c = 0; c < mtr::MeterSnapshot::maxChannels; ++c)
        s.peak[c] = s.peakHold[c] = 99.0f;
    m.readState (s);
    EXPECT_EQ (s.peak[0], 0.0f);
    EXPECT_EQ (s.peakHold[1], 0.0f);
    EXPECT_EQ (s.peak[2], 99.0f);
    EXPECT_EQ (s.peakHold[5], 99.0f);
    EXPECT_EQ (s.numChannels, 0) << "the header is not written";

    step (m, 0.01f, -9.0f);
    m.clearValues();
    EXPECT_EQ (m.getLevel (0), 0.0f);
}
