// Accuracy of the block logarithms and exponentials against the standard library.
#include <gtest/gtest.h>

#include "engine/compressor/BlockMaths.h"

#include <cmath>
#include <limits>
#include <vector>

TEST (BlockMaths, LevelsFollowTwentyLogTenAcrossTheRange)
{
    std::vector<float> samples;
    // The exponent steps by 0.0013 from -7 to 1.5, giving about 6540 magnitudes from 1e-7 to about
    // 31.6. Each one is pushed with both signs.
    for (double e = -7.0; e <= 1.5; e += 0.0013)
    {
        samples.push_back ((float) std::pow (10.0, e));
        samples.push_back (-(float) std::pow (10.0, e));
    }
    auto levels = samples;
    BlockMaths::levelsInDecibels (levels.data(), (int) levels.size());

    for (size_t i = 0; i < samples.size(); ++i)
    {
        // This reference clamps the magnitude at 1e-6 and the result at -100 dB. For example, 1e-7
        // becomes 1e-6, and 20·log10(1e-6) = -120 is lifted to -100.
        const double a = std::max (std::abs ((double) samples[i]), 1.0e-6);
        const double expected = std::max (20.0 * std::log10 (a), -100.0);
        ASSERT_NEAR (levels[i], expected, 2.0e-5) << samples[i];
        // The block and single-sample functions must agree bit for bit, not just within tolerance.
        ASSERT_EQ (levels[i], BlockMaths::levelInDecibels (samples[i]));
    }
}

TEST (BlockMaths, LevelsOfSpecialValues)
{
    struct Row { float sample, level; };
    // The floor holds below 1e-5: 9e-6 gives about -100.9 dB and must read -100. NaN and the
    // smallest denormal also map to the floor.
    const Row rows[] = {
        { 0.0f, -100.0f },
        { 1.0e-30f, -100.0f },
        { 9.0e-6f, -100.0f },
        { 1.0f, 0.0f },
        { -1.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), -100.0f },
        { std::numeric_limits<float>::denorm_min(), -100.0f },
    };
    for (const auto& r : rows)
        EXPECT_EQ (BlockMaths::levelInDecibels (r.sample), r.level) << r.sample;
}

TEST (BlockMaths, GainsFollowTenToTheTwentiethAcrossTheRange)
{
    std::vector<float> decibels;
    // The range starts just above the -100 dB floor, where the gain is forced to zero, and ends at
    // 60 dB.
    for (float v = -99.99f; v <= 60.0f; v += 0.0173f)
        decibels.push_back (v);
    auto gains = decibels;
    const float offset = 1.5f;
    BlockMaths::decibelsToGains (gains.data(), offset, (int) gains.size());

    for (size_t i = 0; i < decibels.size(); ++i)
    {
        // decibelsToGains adds the offset to every value before converting it, so the reference
        // converts v + 1.5.
        const float v = decibels[i] + offset;
        const double expected = std::pow (10.0, 0.05 * (double) v);
        // A relative bound is used because the gains run from about 1e-5 up to about 1190 at 61.5
        // dB.
        ASSERT_NEAR (gains[i] / expected, 1.0, 2.0e-6) << v;
        ASSERT_EQ (gains[i], BlockMaths::decibelsToGain (v));
    }
}

TEST (BlockMaths, GainIsExactAtZeroAndZeroAtTheFloor)
{
    struct Row { float decibels, gain; };
    const Row rows[] = {
        { 0.0f, 1.0f },
        { -100.0f, 0.0f },
        { -100.5f, 0.0f },
        { -1000.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    for (const auto& r : rows)
        EXPECT_EQ (BlockMaths::decibelsToGain (r.decibels), r.gain) << r.decibels;

    // Just above the floor, the gain must still be positive; only -100 dB and below give exactly
    // zero.
    EXPECT_GT (BlockMaths::decibelsToGain (-99.99f), 0.0f);
    // 10^(2000/20) is far beyond float range, yet the result must still be finite.
    EXPECT_TRUE (std::isfinite (BlockMaths::decibelsToGain (2000.0f)));
}
