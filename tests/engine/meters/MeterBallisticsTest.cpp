#include <gtest/gtest.h>

#include <JuceHeader.h>

#include "engine/meters/MeterBallistics.h"

using mtr::MeterBallistics;

namespace
{
    constexpr float floorDb = MeterBallistics::floorDb;
    constexpr float dt = 0.01f;

    // Steps channel 0 for the given time at a fixed step with a constant input.
    void run (MeterBallistics& b, float seconds, float peak, float levelDb, int overs = 0)
    {
        for (int i = 0; i < juce::roundToInt (seconds / dt); ++i)
            b.update (0, overs, dt, peak, 0.0f, levelDb);
    }
}

TEST (MeterBallistics, StartsAtTheFloor)
{
    MeterBallistics b (2);
    for (int c = 0; c < MeterBallistics::maxChannels; ++c)
    {
        EXPECT_EQ (b.peak[c], floorDb);
        EXPECT_EQ (b.peakHold[c], floorDb);
        EXPECT_EQ (b.rms[c], floorDb);
        EXPECT_EQ (b.rmsHold[c], floorDb);
        EXPECT_EQ (b.peakMax[c], floorDb);
    }
    b.update (0, 0, dt, 0.0f, 0.0f, floorDb);
    EXPECT_EQ (b.peak[0], floorDb) << "a zero peak reads the floor";
}

TEST (MeterBallistics, PeakReleasesAndHoldFallsAfterSixSeconds)
{
    MeterBallistics b (1);
    b.update (0, 0, dt, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (b.peak[0], 0.0f);
    EXPECT_FLOAT_EQ (b.peakHold[0], 0.0f);
    EXPECT_FLOAT_EQ (b.peakMax[0], 0.0f);

    // Silence: the released peak falls 78 / 4.5 = 17.33 dB per second.
    run (b, 1.0f, 0.0f, floorDb);
    EXPECT_NEAR (b.peak[0], -17.333f, 0.01f);
    EXPECT_FLOAT_EQ (b.peakHold[0], 0.0f);
    EXPECT_FLOAT_EQ (b.peakMax[0], 0.0f);

    // The hold stays until 6 s have passed...
    run (b, 4.98f, 0.0f, floorDb);
    EXPECT_FLOAT_EQ (b.peakHold[0], 0.0f);
    // ...then falls 26/3 dB per second.
    run (b, 1.02f, 0.0f, floorDb);
    EXPECT_NEAR (b.peakHold[0], -26.0f / 3.0f * 1.005f, 0.1f);
    EXPECT_EQ (b.peak[0], floorDb);

    // A new higher peak replaces the hold at once and restarts it.
    b.update (0, 0, dt, 0.5f, 0.0f, 0.0f);
    EXPECT_NEAR (b.peakHold[0], -6.0206f, 1.0e-3f);
    EXPECT_NEAR (b.peak[0], -6.0206f, 1.0e-3f);
}

// A peak or level far above the range enters the released peak and the RMS at the top of the
// range, +24 dB, and falls back from there; the highest peak keeps what was measured.
TEST (MeterBallistics, LevelsAboveTheRangeEnterAtItsTopAndTheHighestPeakKeepsThem)
{
    MeterBallistics b (1);
    b.update (0, 0, 10.0f, 1.0e30f, 0.0f, 600.0f);
    EXPECT_EQ (b.peak[0], 24.0f);
    EXPECT_NEAR (b.rms[0], 24.0f, 1.0e-3f);
    EXPECT_EQ (b.peakHold[0], 0.0f);
    EXPECT_FLOAT_EQ (b.peakMax[0], 600.0f);

    // From there the peak falls 17.33 dB per second.
    run (b, 1.0f, 0.0f, floorDb);
    EXPECT_NEAR (b.peak[0], 24.0f - 17.333f, 0.01f);
    EXPECT_FLOAT_EQ (b.peakMax[0], 600.0f);
}

TEST (MeterBallistics, RmsApproachesTheLevelWithOnePercentLeftAfterTr)
{
    MeterBallistics b (1);
    b.rms[0] = -60.0f;
    b.update (0, 0, 0.6f, 1.0f, 0.0f, -20.0f);
    EXPECT_NEAR (b.rms[0], -20.0f + (-40.0f * 0.01f), 1.0e-3f);
    b.update (0, 0, 0.3f, 1.0f, 0.0f, -20.0f);
    EXPECT_NEAR (b.rms[0], -20.0f - 0.4f * 0.1f, 1.0e-3f);
    // Below the peak hold the RMS hold follows the RMS.
    EXPECT_NEAR (b.rmsHold[0], b.rms[0], 1.0e-4f);
}

TEST (MeterBallistics, RmsHoldDropsToTheFloorWhenItCannotFollow)
{
    MeterBallistics b (1);
    run (b, 1.0f, 1.0f, -6.0f);
    const auto held = b.rmsHold[0];
    EXPECT_GT (held, -6.1f);

    // A sudden drop: the hold stays for 6 s, then jumps to the floor rather than decaying,
    // because the RMS lies far below the decayed hold.
    run (b, 5.0f, 1.0f, -90.0f);
    EXPECT_FLOAT_EQ (b.rmsHold[0], held);
    int steps = 0;
    while (b.rmsHold[0] == held && steps++ < 200)
        run (b, dt, 1.0f, -90.0f);
    EXPECT_EQ (b.rmsHold[0], floorDb);

    // From the floor it follows the RMS again.
    run (b, dt, 1.0f, -90.0f);
    EXPECT_NEAR (b.rmsHold[0], b.rms[0], 1.0e-4f);
    EXPECT_NEAR (b.rms[0], -90.0f, 0.01f);
}

TEST (MeterBallistics, OversAccumulatePerChannelUntilReset)
{
    MeterBallistics b (3);
    b.update (2, 5, dt, 1.0f, 0.0f, 0.0f);
    b.update (2, 3, dt, 1.0f, 0.0f, 0.0f);
    b.update (0, 1, dt, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ (b.overs.size(), 3u);
    EXPECT_EQ (b.overs[2], 8);
    EXPECT_EQ (b.overs[0], 1);
    EXPECT_EQ (b.overs[1], 0);

    b.peakHoldTimer[0] = 2.0f;
    b.reset();
    EXPECT_EQ (b.overs[2], 0);
    EXPECT_EQ (b.peakMax[0], floorDb);
    EXPECT_EQ (b.peakHoldTimer[0], 2.0f) << "timers survive a reset";
}
