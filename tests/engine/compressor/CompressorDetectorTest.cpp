// The gain computer with one detector: smoothing direction, programme-dependent timing,
// automatic make-up and the handling of empty blocks.
#include <gtest/gtest.h>

#include "engine/compressor/CompressorEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double detectorRate = 48000.0;

std::unique_ptr<CompressorEngine> preparedEngine (int blockSize = 512)
{
    auto e = std::make_unique<CompressorEngine>();
    e->prepare ({ detectorRate, (juce::uint32) blockSize, 2 });
    return e;
}

// Linear amplitude of a level in dB.
float amplitude (float decibels) { return std::pow (10.0f, decibels / 20.0f); }

std::vector<float> constantBlock (float value, int n = 512) { return std::vector<float> (n, value); }
} // namespace

TEST (CompressorDetector, FallingGainUsesAttackAndRisingGainUsesRelease)
{
    auto engine = preparedEngine();
    auto& d = *engine->detectorLeft;
    d.setAttackTime (0.0005);
    d.setReleaseTime (0.050);

    // -8 dB on the default curve wants -6 dB; from a state of 0 dB that is an attack.
    auto loud = constantBlock (amplitude (-8.0f));
    CompressorEngine::computeGain (d, loud.data(), (int) loud.size());
    const double a = std::exp (-1.0 / (0.0005 * detectorRate));
    EXPECT_NEAR (loud[0], (1.0 - a) * -6.0, 1.0e-4);
    EXPECT_NEAR (loud[1], a * (1.0 - a) * -6.0 + (1.0 - a) * -6.0, 1.0e-4);
    EXPECT_NEAR (loud.back(), -6.0, 1.0e-3);  // 21 attack time constants later

    // Silence wants 0 dB: the state rises with the release coefficient.
    auto quiet = constantBlock (0.0f);
    const double before = d.gainState;
    CompressorEngine::computeGain (d, quiet.data(), (int) quiet.size());
    const double r = std::exp (-1.0 / (0.050 * detectorRate));
    EXPECT_NEAR (quiet[0], r * before, 1.0e-4);
    EXPECT_LT (quiet.back(), 0.0f);
    EXPECT_GT (quiet.back(), quiet[0]);
}

TEST (CompressorDetector, ZeroTimesFollowTheCurveExactly)
{
    auto engine = preparedEngine();
    auto& d = *engine->detectorLeft;
    d.setAttackTime (0.0);
    d.setReleaseTime (0.0);
    EXPECT_EQ (d.attackCoefficient, 0.0);
    EXPECT_EQ (d.releaseCoefficient, 0.0);

    std::vector<float> s;
    for (int i = 0; i < 256; ++i)
        s.push_back (std::abs (std::sin (i * 0.05f)));
    auto levels = s;
    const auto r = CompressorEngine::computeGain (d, s.data(), (int) s.size());

    float deepest = 0.0f;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float level = std::max (20.0f * std::log10 (std::max (levels[i], 1.0e-6f)), -100.0f);
        EXPECT_NEAR (s[i], CompressorEngine::staticCurve (engine->curve, level), 1.0e-4f) << i;
        deepest = std::min (deepest, s[i]);
    }
    EXPECT_EQ (r.deepest, deepest);
    EXPECT_EQ (r.makeUp, 0.0f);  // automatic make-up is off
}

TEST (CompressorDetector, ProgrammeDependentTimingSettlesOnAConstantSignal)
{
    struct Row { bool autoAttack, autoRelease; double attack, release; };
    // A constant signal has a crest factor of 1: attack 2 * 0.08 s, release 2 * 1 s - attack.
    const Row rows[] = {
        { true, true, 0.16, 1.84 },
        { true, false, 0.16, 0.14 },
        { false, true, 0.01, 1.84 },
        { false, false, 0.01, 0.14 },
    };

    for (const auto& row : rows)
    {
        auto engine = preparedEngine();
        auto& d = *engine->detectorLeft;
        d.setAutoAttack (row.autoAttack);
        d.setAutoRelease (row.autoRelease);

        for (int block = 0; block < 1000; ++block)  // about ten seconds
        {
            auto s = constantBlock (0.5f);
            CompressorEngine::computeGain (d, s.data(), (int) s.size());
        }

        EXPECT_NEAR (d.attackTime, row.attack, 1.0e-6) << row.autoAttack << row.autoRelease;
        EXPECT_NEAR (d.releaseTime, row.release, 1.0e-6) << row.autoAttack << row.autoRelease;
        EXPECT_NEAR (d.attackCoefficient, std::exp (-1.0 / (row.attack * detectorRate)), 1.0e-9);
        EXPECT_NEAR (d.releaseCoefficient, std::exp (-1.0 / (row.release * detectorRate)), 1.0e-9);
    }
}

TEST (CompressorDetector, PeakyProgrammeShortensTheAutomaticTimes)
{
    auto engine = preparedEngine();
    auto& d = *engine->detectorLeft;
    d.setAutoAttack (true);
    d.setAutoRelease (true);

    // One click every 480 samples: the peak envelope sits far above the mean square.
    for (int block = 0; block < 300; ++block)
    {
        std::vector<float> s (480, 0.01f);
        s[0] = 1.0f;
        CompressorEngine::computeGain (d, s.data(), (int) s.size());
    }
    EXPECT_GT (d.attackTime, 0.0);
    EXPECT_LT (d.attackTime, 0.16 / 4.0);
    EXPECT_LT (d.releaseTime, 1.84 / 4.0);
    EXPECT_GT (d.releaseTime, d.attackTime);
}

TEST (CompressorDetector, AutomaticMakeUpStartsUnsmoothedThenMovesThreePercent)
{
    auto engine = preparedEngine();
    engine->setAutoMakeUp (true);
    auto& d = *engine->detectorLeft;
    d.setAttackTime (0.0);
    d.setReleaseTime (0.0);

    // On the default curve -8 dB wants -6 dB and -14 dB wants -3 dB.
    struct Row { float level, expectedMakeUp; };
    const Row rows[] = {
        { -8.0f, 6.0f },
        { -14.0f, 0.03f * 3.0f + 0.97f * 6.0f },
        { -14.0f, 0.03f * 3.0f + 0.97f * (0.03f * 3.0f + 0.97f * 6.0f) },
        { -40.0f, 0.97f * (0.03f * 3.0f + 0.97f * (0.03f * 3.0f + 0.97f * 6.0f)) },
    };

    for (const auto& row : rows)
    {
        auto s = constantBlock (amplitude (row.level));
        EXPECT_NEAR (CompressorEngine::computeGain (d, s.data(), (int) s.size()).makeUp, row.expectedMakeUp, 1.0e-4)
            << row.level;
    }

    // A new preparation takes the next block's value unsmoothed again.
    engine->prepare ({ detectorRate, 512, 2 });
    d.setAttackTime (0.0);
    d.setReleaseTime (0.0);
    auto s = constantBlock (amplitude (-14.0f));
    EXPECT_NEAR (CompressorEngine::computeGain (d, s.data(), (int) s.size()).makeUp, 3.0f, 1.0e-4);

    // Switched off: no make-up, and the smoother keeps its value for later.
    engine->setAutoMakeUp (false);
    const double kept = d.makeUpState;
    auto t = constantBlock (amplitude (-8.0f));
    EXPECT_EQ (CompressorEngine::computeGain (d, t.data(), (int) t.size()).makeUp, 0.0f);
    EXPECT_EQ (d.makeUpState, kept);
}

TEST (CompressorDetector, EmptyBlockLeavesTheDetectorAlone)
{
    auto engine = preparedEngine();
    engine->setAutoMakeUp (true);
    auto& d = *engine->detectorLeft;
    d.setAutoAttack (true);
    d.setAutoRelease (true);

    auto s = constantBlock (0.5f);
    const auto first = CompressorEngine::computeGain (d, s.data(), (int) s.size());

    const double attack = d.attackTime, release = d.releaseTime, gain = d.gainState, makeUp = d.makeUpState;
    const auto empty = CompressorEngine::computeGain (d, s.data(), 0);

    EXPECT_EQ (empty.deepest, 0.0f);
    EXPECT_FLOAT_EQ (empty.makeUp, first.makeUp);
    EXPECT_EQ (d.attackTime, attack);
    EXPECT_EQ (d.releaseTime, release);
    EXPECT_EQ (d.gainState, gain);
    EXPECT_EQ (d.makeUpState, makeUp);
    EXPECT_TRUE (std::isfinite (d.attackCoefficient) && std::isfinite (d.releaseCoefficient));
}

TEST (CompressorDetector, PrepareRestartsSmoothingButKeepsEnvelopesAndTimes)
{
    auto engine = preparedEngine();
    auto& d = *engine->detectorLeft;
    d.setAutoAttack (true);
    auto s = constantBlock (0.9f);
    CompressorEngine::computeGain (d, s.data(), (int) s.size());
    ASSERT_NE (d.gainState, 0.0);

    const double peak = d.peakEnvelope, power = d.powerEnvelope, attack = d.attackTime;
    engine->prepare ({ 96000.0, 256, 2 });

    EXPECT_EQ (d.gainState, 0.0);
    EXPECT_TRUE (d.makeUpFirst);
    EXPECT_EQ (d.peakEnvelope, peak);
    EXPECT_EQ (d.powerEnvelope, power);
    EXPECT_EQ (d.attackTime, attack);
    EXPECT_NEAR (d.attackCoefficient, std::exp (-1.0 / (attack * 96000.0)), 1.0e-12);
    EXPECT_NEAR (d.releaseCoefficient, std::exp (-1.0 / (0.14 * 96000.0)), 1.0e-12);
}

// 256 samples at 0.5 and then 256 at 1, from fresh envelopes (seeded with the first sample,
// 0.5). In the first half P and Q both move from 0.5 towards 0.25 and stay equal: q = 1.
// In the second half every squared sample is above k P + (1 - k) 1 (P is below 1), so P = 1,
// while Q_j = 1 - (1 - Q0) k^j: q_j = 1 / Q_j, attack_j = 0.16 Q_j, release_j = 1.84 Q_j.
TEST (CompressorDetector, ProgrammeDependentTimingOfATwoLevelBlock)
{
    auto engine = preparedEngine();
    auto& d = *engine->detectorLeft;
    d.setAutoAttack (true);
    d.setAutoRelease (true);

    const int half = 256;
    std::vector<float> s (2 * half, 0.5f);
    std::fill (s.begin() + half, s.end(), 1.0f);
    CompressorEngine::computeGain (d, s.data(), (int) s.size());

    const double k = std::exp (-1.0 / (0.2 * detectorRate));
    const double q0 = 0.25 + 0.25 * std::pow (k, half);
    const double sumOfQ = half - (1.0 - q0) * k * (1.0 - std::pow (k, half)) / (1.0 - k);
    const double meanAttack = (0.16 * half + 0.16 * sumOfQ) / (2 * half);
    const double meanRelease = (1.84 * half + 1.84 * sumOfQ) / (2 * half);

    EXPECT_NEAR (d.attackTime, meanAttack, 1.0e-12);
    EXPECT_NEAR (d.releaseTime, meanRelease, 1.0e-12);
    EXPECT_NEAR (d.attackTime, 0.12, 1.0e-4);  // about halfway between the two halves' 0.16 and 0.08
    EXPECT_NEAR (d.peakEnvelope, 1.0, 1.0e-12);
    EXPECT_NEAR (d.powerEnvelope, 1.0 - (1.0 - q0) * std::pow (k, half), 1.0e-12);
}

// A sample that is not a finite number must not leave the envelopes, and through them the
// times, spoilt: the next block starts the envelopes afresh.
TEST (CompressorDetector, NonFiniteSampleRestartsTheEnvelopesAfterItsBlock)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        auto engine = preparedEngine();
        auto& d = *engine->detectorLeft;
        d.setAutoAttack (true);
        d.setAutoRelease (true);

        auto s = constantBlock (0.5f);
        CompressorEngine::computeGain (d, s.data(), (int) s.size());
        ASSERT_NEAR (d.attackTime, 0.16, 1.0e-9);

        s = constantBlock (0.5f);
        s[100] = bad;
        CompressorEngine::computeGain (d, s.data(), (int) s.size());
        EXPECT_TRUE (std::isfinite (d.peakEnvelope) && std::isfinite (d.powerEnvelope)) << bad;
        EXPECT_TRUE (std::isfinite (d.gainState)) << bad;
        EXPECT_NEAR (d.attackTime, 0.16, 1.0e-9) << bad;  // the spoilt block's times are not taken
        EXPECT_NEAR (d.releaseTime, 1.84, 1.0e-9) << bad;

        s = constantBlock (0.5f);
        CompressorEngine::computeGain (d, s.data(), (int) s.size());
        EXPECT_NEAR (d.attackTime, 0.16, 1.0e-9) << bad;
        EXPECT_NEAR (d.releaseTime, 1.84, 1.0e-9) << bad;
        EXPECT_GT (d.attackCoefficient, 0.99) << bad;

        // Envelopes spoilt from outside are cleared by a preparation.
        d.peakEnvelope = bad;
        engine->prepare ({ detectorRate, 512, 2 });
        EXPECT_EQ (d.peakEnvelope, 0.0) << bad;
        EXPECT_EQ (d.powerEnvelope, 0.0) << bad;
    }
}
