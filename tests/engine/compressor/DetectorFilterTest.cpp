// The detector filters' design and their fused two-filter run.
#include <gtest/gtest.h>

#include "engine/compressor/DetectorFilter.h"

#include <cmath>
#include <complex>

namespace
{
// Evaluates the stored biquad at z = e^(jw), with w = 2π·frequency/sampleRate, as |(b0 + b1 z^-1 +
// b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)|. The denominator's leading 1 means the design must store
// coefficients already divided by a0.
double magnitudeAt (const DetectorFilter& f, double frequency)
{
    const double w = juce::MathConstants<double>::twoPi * frequency / f.sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    return std::abs ((f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2));
}
} // namespace

TEST (DetectorFilter, DesignsSecondOrderCornersAtTheGivenFrequency)
{
    struct Row { bool highPass; double sampleRate, corner, probe, expectedMagnitude, tolerance; };
    // 1/√2 is about -3.01 dB, the level each design must give at its own corner.
    const double cornerGain = 1.0 / std::sqrt (2.0);
    // Each filter is probed at its corner, at its passband end and a decade into its stop band,
    // where 0.01 is -40 dB. The passband end is Nyquist for the high-pass and 0 Hz for the
    // low-pass, and must be exactly 1. The last row puts the corner close to Nyquist and still
    // requires unity there.
    const Row rows[] = {
        { true, 48000.0, 60.0, 60.0, cornerGain, 0.01 },
        { true, 48000.0, 60.0, 24000.0, 1.0, 1.0e-9 },
        { true, 48000.0, 60.0, 6.0, 0.01, 0.001 },        // 12 dB per octave: a decade down is -40 dB
        { false, 48000.0, 1060.0, 1060.0, cornerGain, 0.01 },
        { false, 48000.0, 1060.0, 0.0, 1.0, 1.0e-9 },
        { false, 96000.0, 1060.0, 10600.0, 0.01, 0.001 },
        { true, 44100.0, 19000.0, 22050.0, 1.0, 1.0e-9 },
    };

    for (const auto& r : rows)
    {
        DetectorFilter f;
        f.setSampleRate (r.sampleRate);
        if (r.highPass)
            f.designHighPass (r.corner);
        else
            f.designLowPass (r.corner);
        EXPECT_NEAR (magnitudeAt (f, r.probe), r.expectedMagnitude, r.tolerance)
            << (r.highPass ? "high-pass " : "low-pass ") << r.corner << " Hz at " << r.probe << " Hz";
    }
}

TEST (DetectorFilter, CascadeEqualsTwoSeparateRunsOnAnyChannelCount)
{
    for (int channels : { 1, 2, 3 })
    {
        // Each pair gets identical designs but keeps its own per-channel history, so state handled
        // differently by the fused run shows up in later blocks.
        DetectorFilter fusedHigh, fusedLow, high, low;
        for (auto* f : { &fusedHigh, &high })
        {
            f->setSampleRate (48000.0);
            f->designHighPass (150.0);
        }
        for (auto* f : { &fusedLow, &low })
        {
            f->setSampleRate (48000.0);
            f->designLowPass (3000.0);
        }

        for (int block = 0; block < 3; ++block)
        {
            // Only 280 of the 300 samples are processed. Because the check covers all 300, it also
            // shows that both paths leave the last 20 untouched.
            juce::AudioBuffer<float> fused (channels, 300), separate;
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 300; ++i)
                    fused.setSample (c, i, std::sin ((float) (block * 300 + i) * (0.05f + 0.11f * (float) c)) + 0.2f);
            separate.makeCopyOf (fused);

            DetectorFilter::processCascade (fusedHigh, fusedLow, fused, 280);
            high.process (separate, 280);
            low.process (separate, 280);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 300; ++i)
                    ASSERT_NEAR (fused.getSample (c, i), separate.getSample (c, i), 1.0e-7f) << channels << " channels, " << c << ":" << i;
        }
    }
}

TEST (DetectorFilter, NewChannelsStartFromSilenceAndResetClearsAll)
{
    DetectorFilter f;
    f.setSampleRate (48000.0);
    f.designLowPass (500.0);

    juce::AudioBuffer<float> wide (4, 64);
    wide.clear();
    for (int c = 0; c < 4; ++c)
        wide.setSample (c, 0, 1.0f);
    // This filter has not processed anything yet, so this call must create history for all four
    // channels.
    f.process (wide, 64);

    ASSERT_EQ (f.x1.size(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ (wide.getSample (c, 0), (float) f.b0) << c;  // impulse response from zero history

    resetDetectorFilter (f);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE (f.x1[c] == 0.0 && f.x2[c] == 0.0 && f.y1[c] == 0.0 && f.y2[c] == 0.0);

    // Processing a buffer with no channels must not shrink the four-channel history.
    juce::AudioBuffer<float> empty (0, 0);
    f.process (empty, 0);  // no channels: nothing happens
    EXPECT_EQ (f.x1.size(), 4);
}
