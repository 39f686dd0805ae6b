/*
 * Tests one analyser channel. The constructor flag chooses between the two FFTs named in the
 * cases. Preparing fixes the FFT size from the sample rate. `pushAnalyzerChannel` queues samples,
 * and each `processAnalyzerChannel` call analyses at most one frame, writing the per-bin
 * `spectrum` and the display-grid `displayCurve`. The tests cover framing and overlap, levels,
 * tilt, decay and freeze, samples that are out of range, reset, and the structure lock that a push
 * must not wait on.
 */
#include <gtest/gtest.h>
#include <JuceHeader.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/analysers/AnalyzerChannel.h"
#include "engine/analysers/DisplayFrequencyGrid.h"
#include "tests/support/NonFiniteValues.h"

using Channel = peq::AnalyzerChannel<float>;

namespace
{
    // Only the sample rate varies between tests; the block size is 48 and there are two channels.
    juce::dsp::ProcessSpec specAt (double rate) { return { rate, 48, 2 }; }

    // Continuous test signal generator: writes `samples` samples into every channel.
    template <typename Fn>
    juce::AudioBuffer<float> block (int channels, int samples, long long& pos, Fn fn)
    {
        juce::AudioBuffer<float> b (channels, samples);
        // `pos` is the absolute sample index and is carried across calls, so consecutive blocks
        // continue one signal without a phase jump.
        for (int i = 0; i < samples; ++i, ++pos)
            for (int c = 0; c < channels; ++c)
                b.setSample (c, i, fn (pos, c));
        return b;
    }

    // Runs frames until none is ready and returns how many ran.
    int analyseAll (Channel& ch)
    {
        int frames = 0;
        while (ch.processAnalyzerChannel())
            ++frames;
        return frames;
    }
}

// The FFT size is 2048 up to 48 kHz, 4096 up to 96 kHz and 8192 above. At 48 kHz a bin is
// 48000/2048 = 23.4375 Hz wide, and `frequencyAxis[1]` lies half a bin up, at 11.72 Hz.
TEST (AnalyzerChannel, FftSizeFollowsTheSampleRate)
{
    const std::pair<double, int> cases[] = { { 44100.0, 2048 }, { 48000.0, 2048 }, { 50000.0, 4096 },
                                             { 88200.0, 4096 }, { 96000.0, 4096 }, { 100000.0, 8192 },
                                             { 176400.0, 8192 }, { 192000.0, 8192 } };
    for (const bool pf : { true, false })
        for (auto [rate, n] : cases)
        {
            Channel ch (pf);
            EXPECT_FALSE (ch.isPrepared());
            ch.prepareAnalyzerChannel (specAt (rate));
            EXPECT_EQ (ch.getFftSize(), n) << rate;
            EXPECT_EQ (ch.decayFactor.load(), 0.95f);
            EXPECT_FLOAT_EQ (ch.getBinWidth(), (float) (rate / n));
            EXPECT_FLOAT_EQ (ch.frequencyAxis[1], 0.5f * (float) (rate / n));
            EXPECT_EQ (ch.displayCurve[0], Channel::emptyDb);
        }
}

// Before preparation, pushes and processing do nothing, and a sample rate of 0 does not count as
// prepared.
TEST (AnalyzerChannel, UnpreparedChannelIgnoresEverything)
{
    Channel ch (true);
    juce::AudioBuffer<float> b (1, 4096);
    b.clear();
    ch.pushAnalyzerChannel (b, 1);
    EXPECT_EQ (ch.getNumReady(), 0);
    EXPECT_FALSE (ch.processAnalyzerChannel());

    ch.prepareAnalyzerChannel (specAt (0.0));
    EXPECT_FALSE (ch.isPrepared()) << "no analysis without a sample rate";
}

// At 48 kHz the first frame needs 2048 samples and then leaves 1024 behind, so each further 1024
// samples make one more frame. A push larger than the free space is dropped whole, leaving the
// 1024 already queued.
TEST (AnalyzerChannel, FramesOf2048WithHop1024At48k)
{
    Channel ch (true);
    ch.prepareAnalyzerChannel (specAt (48000.0));
    long long pos = 0;
    auto noise = [] (long long p, int) { return (float) ((p * 7919) % 1000) / 1000.0f - 0.5f; };

    auto b = block (1, 2047, pos, noise);
    ch.pushAnalyzerChannel (b, 1);
    EXPECT_FALSE (ch.processAnalyzerChannel());
    b = block (1, 1, pos, noise);
    ch.pushAnalyzerChannel (b, 1);
    EXPECT_TRUE (ch.processAnalyzerChannel());
    EXPECT_TRUE (ch.newData.load());
    EXPECT_EQ (ch.getNumReady(), 1024);
    EXPECT_FALSE (ch.processAnalyzerChannel());

    b = block (1, 1024, pos, noise);
    ch.pushAnalyzerChannel (b, 1);
    EXPECT_EQ (analyseAll (ch), 1);

    // A block larger than the free space is dropped whole.
    juce::AudioBuffer<float> huge (1, 48000);
    huge.clear();
    ch.pushAnalyzerChannel (huge, 1);
    EXPECT_EQ (ch.getNumReady(), 1024);
}

struct SineCase
{
    const char* name;
    bool pf;
    int channels;
    bool opposite;       // right channel = -left
    float expectedDb;
};

class AnalyzerChannelSine : public ::testing::TestWithParam<SineCase> {};

// Bin 10 of 2048 at 48 kHz is 234.375 Hz. The 4096 samples give frames ending at 2048, 3072 and
// 4096: three in all.
TEST_P (AnalyzerChannelSine, BinCentredFullScaleSine)
{
    const auto& p = GetParam();
    Channel ch (p.pf);
    ch.prepareAnalyzerChannel (specAt (48000.0));
    const int n = ch.getFftSize();
    const int bin = 10;   // 234 Hz: the display grid is denser than the bins there
    long long pos = 0;
    auto sine = [&] (long long t, int c)
    {
        const auto v = (float) std::sin (juce::MathConstants<double>::twoPi * bin * (double) t / n);
        return c == 1 && p.opposite ? -v : v;
    };

    auto b = block (p.channels, 2 * n, pos, sine);
    ch.pushAnalyzerChannel (b, p.channels);
    EXPECT_EQ (analyseAll (ch), 3);

    // -240 marks the cancelling case, where every bin must lie below -140 dB.
    if (p.expectedDb > -100.0f)
    {
        // The bin's level is read at spectrum index bin + 1. Two in-phase channels add to 20·log10
        // (2) ≈ 6.02 dB.
        EXPECT_NEAR (ch.spectrum[(size_t) bin + 1], p.expectedDb, 0.05f) << p.name;
        EXPECT_LT (ch.spectrum[(size_t) bin + 10], p.expectedDb - 60.0f);

        const auto peak = *std::max_element (ch.displayCurve.begin(), ch.displayCurve.end());
        // Display points fall between bins, so the curve's peak is allowed 1.5 dB.
        EXPECT_NEAR (peak, p.expectedDb, 1.5f) << p.name;
    }
    else
    {
        for (auto v : ch.spectrum)
            EXPECT_LT (v, -140.0f);
        for (auto v : ch.displayCurve)
            EXPECT_LT (v, -140.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Signals, AnalyzerChannelSine, ::testing::Values (
    SineCase { "mono, PfFFT",              true,  1, false,   0.0f },
    SineCase { "mono, JUCE FFT",           false, 1, false,   0.0f },
    SineCase { "both channels",            true,  2, false,   6.0206f },
    SineCase { "opposite channels cancel", true,  2, true, -240.0f }));

namespace
{
    // An impulse every N samples at a quarter frame: every frame holds one impulse at a window
    // value of about 1, so each frame's spectrum is flat at 2/N (about -60.2 dB at N = 2048).
    void feedFlatFrames (Channel& ch, long long& pos, int frames)
    {
        // Pushes `frames` half-frames, for example 8 × 1024 = 8192 samples at n = 2048, which
        // yields 7 analysed frames.
        const int n = ch.getFftSize();
        auto impulses = [n] (long long t, int) { return t % n == n / 4 ? 1.0f : 0.0f; };
        auto b = block (1, frames * n / 2, pos, impulses);
        ch.pushAnalyzerChannel (b, 1);
        analyseAll (ch);
    }
}

TEST (AnalyzerChannel, FlatSpectrumStaysFlatAtTheLowEndAndTiltPivotsAtOneKilohertz)
{
    for (const float tilt : { 0.0f, 6.0f })
    {
        Channel ch (true);
        ch.prepareAnalyzerChannel (specAt (48000.0));
        ch.tilt = tilt;
        long long pos = 0;
        feedFlatFrames (ch, pos, 8);

        // 20·log10 (2/2048) ≈ -60.2 dB.
        const auto level = ch.spectrum[50];
        EXPECT_NEAR (level, 20.0f * std::log10 (2.0f / 2048.0f), 0.1f);

        // Every 37th display point, at grid index 2i, must sit at the flat level plus tilt × log2
        // (f / 1000), so at 1 kHz the tilt adds nothing.
        for (int i = 0; i < Channel::numDisplayPoints; i += 37)
        {
            const auto f = peq::DisplayFrequencyGrid::frequency (2 * i);
            const auto expected = level + tilt * (float) std::log2 (f / 1000.0);
            EXPECT_NEAR (ch.displayCurve[(size_t) i], expected, 0.2f) << "tilt " << tilt << " at " << f << " Hz";
        }
        // 10 Hz lies 6.64 octaves below 1 kHz: -39.9 dB at 6 dB/oct.
        EXPECT_NEAR (ch.displayCurve[0], level - tilt * 6.6439f, 0.2f) << tilt;
    }
}

// A decay of 0.95 makes every display point fall over four silent frames. A decay of 1 holds each
// point within 1e-3 dB of its peak.
TEST (AnalyzerChannel, DecayFallsSmoothlyAndFreezeHoldsTheMaximum)
{
    for (const float decay : { 0.95f, 1.0f })
    {
        Channel ch (true);
        ch.prepareAnalyzerChannel (specAt (48000.0));
        ch.decayFactor = decay;
        long long pos = 0;
        auto loud = block (1, 4096, pos, [] (long long t, int) { return (float) std::sin (0.3 * (double) t); });
        ch.pushAnalyzerChannel (loud, 1);
        juce::AudioBuffer<float> silent (1, 1024);
        silent.clear();
        ch.pushAnalyzerChannel (silent, 1);   // completes the frame that overlaps the end of the tone
        analyseAll (ch);
        const auto before = ch.displayCurve;

        for (int i = 0; i < 4; ++i)
            ch.pushAnalyzerChannel (silent, 1);
        // Four silent blocks of 1024 give four frames after the hop.
        EXPECT_EQ (analyseAll (ch), 4);

        for (size_t i = 0; i < before.size(); ++i)
        {
            if (decay == 1.0f)
                EXPECT_GE (ch.displayCurve[i], before[i] - 1.0e-3f) << i;
            else
                EXPECT_LT (ch.displayCurve[i], before[i]) << i;
        }
    }
}

// A sample that is not a finite number, or one far above full scale, reads as an over at most
// and decays out of the spectrum: the curve ends where that of a channel that never saw it
// ends, and a huge sample's over has left it no later than an infinity's. A sample's sign
// makes no difference to its spectrum: the huge values are taken as positive samples.
TEST (AnalyzerChannel, OutOfRangeSamplesDecayOutOfTheSpectrum)
{
    // One frame per block of 1024 samples: about 6.8 s, long enough for the fall from an over
    // to the floor of a silent bin.
    constexpr int numBlocks = 320, hitFrame = 5;
    std::vector<juce::AudioBuffer<float>> blocks;
    long long pos = 0;
    for (int i = 0; i < numBlocks; ++i)
        blocks.push_back (block (2, 1024, pos, [] (long long t, int) { return 0.5f * (float) std::sin (0.3 * (double) t); }));

    for (const bool pf : { true, false })
    {
        // The curves of a channel that never sees a bad value, frame by frame.
        std::vector<std::vector<float>> cleanCurves;
        Channel clean (pf);
        clean.prepareAnalyzerChannel (specAt (48000.0));
        for (auto& b : blocks)
        {
            clean.pushAnalyzerChannel (b, 2);
            analyseAll (clean);
            cleanCurves.push_back (clean.displayCurve);
        }

        int infinityLastDifferentFrame = -1;

        for (const auto& bad : sorvane_test::outOfRangeValues())
        {
            // Finite negative values are skipped: by the sign rule their spectra match those of
            // the positive ones.
            if (std::isfinite (bad.value) && bad.value < 0.0f)
                continue;

            SCOPED_TRACE (std::string (pf ? "PfFFT, " : "JUCE FFT, ") + bad.name);
            Channel hit (pf);
            hit.prepareAnalyzerChannel (specAt (48000.0));
            int firstNonFiniteFrame = -1, lastDifferentFrame = -1;

            for (int i = 0; i < numBlocks; ++i)
            {
                // A copy, so the shared clean blocks stay unchanged for the next value and the
                // next FFT.
                auto hitBlock = blocks[(size_t) i];
                if (i == hitFrame)
                    hitBlock.setSample (0, 512, bad.value);
                hit.pushAnalyzerChannel (hitBlock, 2);
                analyseAll (hit);

                const auto finite = std::all_of (hit.displayCurve.begin(), hit.displayCurve.end(), [] (float v) { return std::isfinite (v); })
                                 && std::all_of (hit.spectrum.begin(), hit.spectrum.end(), [] (float v) { return std::isfinite (v); });
                if (! finite && firstNonFiniteFrame < 0)
                    firstNonFiniteFrame = i;

                for (size_t k = 0; k < hit.displayCurve.size(); ++k)
                    if (! (std::abs (hit.displayCurve[k] - cleanCurves[(size_t) i][k]) <= 0.01f))
                        lastDifferentFrame = i;
            }

            EXPECT_EQ (firstNonFiniteFrame, -1);
            EXPECT_LT (lastDifferentFrame, numBlocks - 1) << "the curve ends where the clean one does";

            if (std::isinf (bad.value) && bad.value > 0.0f)
                infinityLastDifferentFrame = lastDifferentFrame;
            if (std::isfinite (bad.value))
            {
                EXPECT_LE (lastDifferentFrame, infinityLastDifferentFrame) << "the frame of the last difference; that of +inf";
            }
        }
    }
}

// 3000 samples at 44.1 kHz (FFT size 2048) make one frame. A reset then empties the queue, clears
// the flag and sets both curves back to `emptyDb`.
TEST (AnalyzerChannel, ResetEmptiesTheRingAndTheCurves)
{
    Channel ch (false);
    ch.prepareAnalyzerChannel (specAt (44100.0));
    long long pos = 0;
    auto b = block (2, 3000, pos, [] (long long t, int) { return (float) std::sin (0.1 * (double) t); });
    EXPECT_TRUE (ch.tryPushAnalyzerChannel (b, 2));
    EXPECT_TRUE (ch.processAnalyzerChannel());

    ch.resetAnalyzerChannel();
    EXPECT_EQ (ch.getNumReady(), 0);
    EXPECT_FALSE (ch.newData.load());
    for (auto v : ch.displayCurve)
        EXPECT_EQ (v, Channel::emptyDb);
    for (auto v : ch.spectrum)
        EXPECT_EQ (v, Channel::emptyDb);
}

// While another thread holds the structure lock for writing, `tryPushAnalyzerChannel` returns
// false at once instead of waiting; once the lock is released the same 256 samples are queued.
TEST (AnalyzerChannel, AudioPushSkipsWhileTheStructureIsLocked)
{
    Channel ch (true);
    ch.prepareAnalyzerChannel (specAt (48000.0));
    juce::AudioBuffer<float> b (1, 256);
    b.clear();

    std::atomic<bool> held { false }, release { false };
    std::thread message ([&]
    {
        const juce::ScopedWriteLock wl (ch.structureLock);   // as a reset or preparation does
        held = true;
        while (! release.load()) std::this_thread::yield();
    });
    while (! held.load()) std::this_thread::yield();

    EXPECT_FALSE (ch.tryPushAnalyzerChannel (b, 1));
    release = true;
    message.join();

    EXPECT_TRUE (ch.tryPushAnalyzerChannel (b, 1));
    EXPECT_EQ (ch.getNumReady(), 256);
}
