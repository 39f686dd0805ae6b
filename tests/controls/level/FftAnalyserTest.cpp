#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "controls/level/FftAnalyser.h"
#include "controls/level/OouraFFT.h"
#include "tests/support/NonFiniteValues.h"
#include "tests/support/ThreadProbe.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WorkerBound.h"

using Analyser = cmn::FftAnalyser<float>;

namespace
{
    constexpr int spectrumFlags = Analyser::outputAnalyserBit | Analyser::spectrumBit;

    // Sine on the centre of the given bin, continuing phase across blocks.
    struct BinSine
    {
        int n, bin;
        long long pos = 0;

        void fill (juce::AudioBuffer<float>& b, int channels)
        {
            for (int i = 0; i < b.getNumSamples(); ++i, ++pos)
            {
                const auto v = (float) std::sin (juce::MathConstants<double>::twoPi * bin * (double) pos / n);
                for (int c = 0; c < channels; ++c)
                    b.setSample (c, i, v);
            }
        }
    };

    float averagedBin (Analyser& a, int bin)
    {
        const juce::ScopedLock sl (a.lock);
        return a.spectrum.getAverage()[bin];
    }


    // Time stands still while it lives: the analysis thread, which runs from the analyser's
    // preparation until makeStepped stops it, never finds the input stalled and feeds no silence
    // however long a busy machine keeps it going. Made before the analyser, it goes after it.
    struct StoppedClock
    {
        StoppedClock()  { cmn::FftAnalyserWorker<float>::clock = [] () -> juce::int64 { return 0; }; }
        ~StoppedClock() { cmn::FftAnalyserWorker<float>::clock = nullptr; }
    };

    // The analysis thread's clock while it lives: it moves only when the test moves it.
    struct SteppedClock
    {
        SteppedClock()  { now = 0; cmn::FftAnalyserWorker<float>::clock = [] () -> juce::int64 { return now.load(); }; }
        ~SteppedClock() { cmn::FftAnalyserWorker<float>::clock = nullptr; }

        static inline std::atomic<juce::int64> now { 0 };
    };

    // A prepared spectrum analyser whose frames the test steps by hand, under a StoppedClock,
    // once its thread has ended; nothing when the thread did not end.
    std::unique_ptr<Analyser> makeStepped (double rate, int flags = spectrumFlags, int block = 512)
    {
        auto a = std::make_unique<Analyser> (flags, rate);
        a->prepare (block, rate);
        if (! a->stopThread (30000))
        {
            ADD_FAILURE() << "the analysis thread did not end";
            return nullptr;
        }
        return a;
    }
}

TEST (FftAnalyser, FftSizeFollowsTheConstructionRate)
{
    const std::pair<double, int> cases[] = { { 44100.0, 4096 }, { 48000.0, 4096 }, { 48001.0, 16384 },
                                             { 88200.0, 16384 }, { 192000.0, 16384 }, { 0.0, 4096 } };
    for (auto [rate, size] : cases)
        EXPECT_EQ (Analyser (spectrumFlags, rate).getFftSize(), size) << rate;
}

TEST (FftAnalyser, IdleTimeoutFollowsBlockLengthWithAFloor)
{
    const std::tuple<int, double, int> cases[] = { { 512, 44100.0, 100 }, { 8192, 44100.0, 186 },
                                                   { 48000, 48000.0, 1000 }, { 512, 0.0, 100 } };
    for (auto [block, rate, timeout] : cases)
    {
        Analyser a (35, 44100.0);
        a.prepare (block, rate);
        EXPECT_EQ (a.getIdleTimeoutMs(), timeout) << block << " @ " << rate;
    }
}

TEST (FftAnalyser, AveragerKeepsTheMeanOfTheLastInputs)
{
    Analyser::Averager avg;
    avg.prepare (3, 1);   // mean of the last two values
    // A huge value leaves the mean whole once it drops out: nothing of the values beside it is lost.
    const std::pair<float, float> steps[] = { { 1.0f, 0.5f }, { 3.0f, 2.0f }, { 5.0f, 4.0f }, { 0.0f, 2.5f },
                                              { 1.0e30f, 5.0e29f }, { 0.25f, 5.0e29f }, { 0.75f, 0.5f }, { 0.25f, 0.5f } };
    for (auto [in, mean] : steps)
    {
        avg.push (in);
        EXPECT_FLOAT_EQ (avg.getAverage()[0], mean) << in;
    }
}

struct LevelModeCase
{
    const char* name;
    int flags;
    float amplitude;
    float dbAfterOneBlock, dbAfterTwoBlocks;
};

class FftAnalyserLevel : public ::testing::TestWithParam<LevelModeCase> {};

TEST_P (FftAnalyserLevel, AveragesTheLastTwoBlockLevels)
{
    const auto& p = GetParam();
    Analyser a (p.flags, 48000.0);
    a.prepare (256, 48000.0);
    EXPECT_EQ (a.level.load(), -100.0f);

    juce::AudioBuffer<float> b (2, 256);
    BinSine sine { 64, 4 };
    auto pushSamples = [&] (int count)
    {
        for (int done = 0; done < count; done += 256)
        {
            sine.fill (b, 2);
            b.applyGain (p.amplitude);
            a.pushBlock (b, 2);
        }
    };

    pushSamples (768);
    EXPECT_EQ (a.level.load(), -100.0f) << "no complete level block yet";
    pushSamples (256);
    EXPECT_NEAR (a.level.load(), p.dbAfterOneBlock, 0.02f) << p.name;
    pushSamples (1024);
    EXPECT_NEAR (a.level.load(), p.dbAfterTwoBlocks, 0.02f) << p.name;
}

INSTANTIATE_TEST_SUITE_P (Modes, FftAnalyserLevel, ::testing::Values (
    LevelModeCase { "peak",           35, 1.0f, -6.0206f, 0.0f },
    LevelModeCase { "rms",            16, 1.0f, -9.0309f, -3.0103f },
    LevelModeCase { "rms over peak",  48, 1.0f, -9.0309f, -3.0103f },
    LevelModeCase { "silence",        35, 0.0f, -100.0f, -100.0f }));

// The level history follows the channel count of the blocks without resizing on the audio
// thread: channels that come back into use read as silence where they were not written.
struct ChannelStep
{
    int channels;
    int loudChannel;   // channel holding full scale; -1 for a silent block
    int samples;
};

struct ChannelCountCase
{
    const char* name;
    std::vector<ChannelStep> steps;
    float expectedDb;
};

class FftAnalyserChannels : public ::testing::TestWithParam<ChannelCountCase> {};

TEST_P (FftAnalyserChannels, LevelFollowsTheBlockChannelCount)
{
    const auto& p = GetParam();
    Analyser a (35, 2048.0);
    a.prepare (256, 2048.0);   // a ring of 2048 samples: the steps below wrap it

    for (const auto& step : p.steps)
    {
        for (int done = 0; done < step.samples; done += 256)
        {
            juce::AudioBuffer<float> b (step.channels, 256);
            b.clear();
            if (step.loudChannel >= 0)
                juce::FloatVectorOperations::fill (b.getWritePointer (step.loudChannel), 1.0f, 256);
            a.pushBlock (b, step.channels);
        }
    }

    EXPECT_NEAR (a.level.load(), p.expectedDb, 0.02f) << p.name;
}

INSTANTIATE_TEST_SUITE_P (Feeds, FftAnalyserChannels, ::testing::Values (
    ChannelCountCase { "mono",                { { 1, 0, 2048 } },                                   0.0f },
    ChannelCountCase { "quad, last loud",     { { 4, 3, 1024 } },                                   -6.0206f },
    ChannelCountCase { "eight, last loud",    { { 8, 7, 2048 } },                                   0.0f },
    ChannelCountCase { "returning channel",   { { 4, 3, 2048 }, { 2, -1, 256 }, { 4, -1, 768 } },   -6.0206f }));

TEST (FftAnalyser, UnusableSampleRateDropsEverything)
{
    Analyser a (35 | Analyser::spectrumBit, 0.0);
    a.prepare (512, 0.0);
    EXPECT_FALSE (a.isThreadRunning());

    juce::AudioBuffer<float> b (2, 512);
    b.clear();
    b.setSample (0, 0, 1.0f);
    for (int i = 0; i < 8; ++i)
        a.pushBlock (b, 2);

    EXPECT_EQ (a.level.load(), -100.0f);
    EXPECT_EQ (a.analysePendingFrames(), 0);
    EXPECT_FALSE (a.feedSilenceIfIdle());
}

struct SineCase
{
    const char* name;
    int channels;
    float expectedMagnitude;   // averaged magnitude / N at the sine's bin
};

class FftAnalyserSine : public ::testing::TestWithParam<SineCase> {};

TEST_P (FftAnalyserSine, BinCentredSineReachesFullHeightAfterFiveFrames)
{
    const StoppedClock stoppedClock;
    const auto& p = GetParam();
    auto a = makeStepped (48000.0);
    ASSERT_NE (a, nullptr);
    const auto n = a->getFftSize();
    const int bin = 100;
    BinSine sine { n, bin };
    juce::AudioBuffer<float> b (2, n / 2);

    // The first frame is discarded; each further N/2 samples give one frame.
    sine.fill (b, 2); a->pushBlock (b, p.channels);
    sine.fill (b, 2); a->pushBlock (b, p.channels);
    EXPECT_EQ (a->analysePendingFrames(), 0);
    EXPECT_FALSE (a->newData.load());

    int frames = 0;
    for (int i = 0; i < 5; ++i)
    {
        sine.fill (b, 2);
        a->pushBlock (b, p.channels);
        frames += a->analysePendingFrames();
        if (i == 0)
        {
            EXPECT_NEAR (averagedBin (*a, bin), p.expectedMagnitude / 5.0f, 0.01f * p.expectedMagnitude);
        }
    }

    EXPECT_EQ (frames, 5);
    EXPECT_TRUE (a->newData.exchange (false));
    EXPECT_NEAR (averagedBin (*a, bin), p.expectedMagnitude, 0.01f * p.expectedMagnitude) << p.name;
    EXPECT_LT (averagedBin (*a, bin + 10), 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Channels, FftAnalyserSine, ::testing::Values (
    SineCase { "mono", 1, 0.5f },
    SineCase { "stereo sums the channels", 2, 1.0f }));

// A sample that is not a finite number, or one far above full scale, reads as an over at most
// and leaves the level and the spectrum with its block or frame: they end where those of an
// analyser that never saw it end, and a huge sample has left them no later than an infinity
// of the same sign.
TEST (FftAnalyser, OutOfRangeSamplesLeaveTheLevelAndTheSpectrum)
{
    const StoppedClock stoppedClock;
    // 64k samples of a sine on bin 100: 64 level blocks, 31 spectrum frames.
    constexpr int numBlocks = 128, hitBlock = 10;
    std::vector<juce::AudioBuffer<float>> blocks;
    BinSine sine { 4096, 100 };
    for (int i = 0; i < numBlocks; ++i)
    {
        blocks.emplace_back (2, 512);
        sine.fill (blocks.back(), 2);
    }

    // The level and the averaged spectrum after a block.
    struct Shown
    {
        float level;
        std::vector<float> spectrum;
    };
    const auto shown = [] (Analyser& a)
    {
        const juce::ScopedLock sl (a.lock);
        const auto* average = a.spectrum.getAverage();
        return Shown { a.level.load(), std::vector<float> (average, average + a.spectrum.getLength()) };
    };

    struct Mode { const char* name; int flags; };
    for (const auto mode : { Mode { "peak level", 35 }, Mode { "rms level", 16 }, Mode { "spectrum", spectrumFlags } })
    {
        auto clean = makeStepped (48000.0, mode.flags);
        ASSERT_NE (clean, nullptr);
        ASSERT_EQ (clean->getFftSize(), 4096);
        std::vector<Shown> cleanShown;
        for (auto& b : blocks)
        {
            clean->pushBlock (b, 2);
            clean->analysePendingFrames();
            cleanShown.push_back (shown (*clean));
        }

        struct LastDifferences { float value; int level, spectrum; };   // the last blocks that differed
        std::vector<LastDifferences> seen;

        for (const auto& bad : sorvane_test::outOfRangeValues())
        {
            SCOPED_TRACE (std::string (mode.name) + ", " + bad.name);
            auto hit = makeStepped (48000.0, mode.flags);
            ASSERT_NE (hit, nullptr);
            int firstNonFiniteBlock = -1;
            LastDifferences last { bad.value, -1, -1 };

            for (int i = 0; i < numBlocks; ++i)
            {
                auto b = blocks[(size_t) i];
                if (i == hitBlock)
                    b.setSample (1, 200, bad.value);
                hit->pushBlock (b, 2);
                hit->analysePendingFrames();

                const auto now = shown (*hit);
                const auto& reference = cleanShown[(size_t) i];
                const auto finite = std::isfinite (now.level)
                                 && std::all_of (now.spectrum.begin(), now.spectrum.end(), [] (float v) { return std::isfinite (v); });
                if (! finite && firstNonFiniteBlock < 0)
                    firstNonFiniteBlock = i;

                if (! (std::abs (now.level - reference.level) <= 1.0e-3f))
                    last.level = i;
                // The bad frame's over may leave the average with a rounding residue far below the
                // display's floor of -96 dB.
                for (size_t k = 0; k < now.spectrum.size(); ++k)
                    if (! (std::abs (now.spectrum[k] - reference.spectrum[k]) <= 1.0e-6f))
                        last.spectrum = i;
            }

            EXPECT_EQ (firstNonFiniteBlock, -1);
            EXPECT_LT (last.level, numBlocks - 1) << "the level ends where the clean one does";
            EXPECT_LT (last.spectrum, numBlocks - 1) << "the spectrum ends where the clean one does";

            if (std::isfinite (bad.value))
            {
                const auto edge = sorvane_test::infinityOfItsSign (bad.value);
                const auto reference = std::find_if (seen.begin(), seen.end(), [edge] (const auto& s) { return s.value == edge; });
                ASSERT_NE (reference, seen.end());
                EXPECT_LE (last.level, reference->level) << "the block of the last level difference; that of " << edge;
                EXPECT_LE (last.spectrum, reference->spectrum) << "the block of the last spectrum difference; that of " << edge;
            }
            seen.push_back (last);
        }
    }
}

TEST (FftAnalyser, PeakHoldKeepsTheHighestAverage)
{
    const StoppedClock stoppedClock;
    auto a = makeStepped (44100.0, spectrumFlags | Analyser::peakHoldBit);
    ASSERT_NE (a, nullptr);
    const auto n = a->getFftSize();
    BinSine sine { n, 50 };
    juce::AudioBuffer<float> b (1, n / 2);

    for (int i = 0; i < 8; ++i) { sine.fill (b, 1); a->pushBlock (b, 1); }
    a->analysePendingFrames();
    b.clear();
    for (int i = 0; i < 8; ++i) a->pushBlock (b, 1);
    a->analysePendingFrames();

    const juce::ScopedLock sl (a->lock);
    EXPECT_LT (a->spectrum.getAverage()[50], 1.0e-3f);
    EXPECT_NEAR (a->peakSpectrum.getSample (0, 50), 0.5f, 0.01f);
}

TEST (FftAnalyser, BlockLargerThanTheFreeSpaceIsDroppedWhole)
{
    const StoppedClock stoppedClock;
    auto a = makeStepped (44100.0);   // ring of 44100 samples, 44099 usable
    ASSERT_NE (a, nullptr);
    juce::AudioBuffer<float> b (1, 40000);
    b.clear();
    a->pushBlock (b, 1);
    juce::AudioBuffer<float> tooLarge (1, 4100);
    tooLarge.clear();
    a->pushBlock (tooLarge, 1);

    // 40000 samples give (40000 - 4096) / 2048 + 1 = 18 frames, the first skipped: nothing of
    // the dropped block was added.
    EXPECT_EQ (a->analysePendingFrames(), 17);
}

TEST (FftAnalyser, SpectrumDecaysToZeroWhenTheAudioStops)
{
    // No time passes for the thread while the blocks go in, however long that takes: it never
    // finds the input stalled in the middle of the signal.
    const SteppedClock clock;
    Analyser a (spectrumFlags, 48000.0);
    a.prepare (512, 48000.0);
    ASSERT_TRUE (a.isThreadRunning());

    BinSine sine { a.getFftSize(), 40 };
    juce::AudioBuffer<float> b (2, 512);
    for (int i = 0; i < 40; ++i) { sine.fill (b, 2); a.pushBlock (b, 1); }

    ASSERT_TRUE (waitUntil ([&] { return averagedBin (a, 40) > 0.2f; }));

    // No more audio. Each time the clock passes the idle time-out the thread feeds silence until
    // it has analysed a frame: after the frames of the signal still due, the five frames of the
    // average are silent within a few steps.
    for (int step = 0; step < 40 && ! (averagedBin (a, 40) < 1.0e-6f); ++step)
    {
        a.newData = false;
        SteppedClock::now += a.getIdleTimeoutMs() + 1;
        ASSERT_TRUE (waitUntil ([&] { return a.newData.load(); })) << "no frame after the idle time-out, step " << step;
    }
    EXPECT_LT (averagedBin (a, 40), 1.0e-6f);
}

TEST (FftAnalyser, RepreparingWhileFeedingAndReading)
{
    // Each preparation must stop the thread, however long a busy machine keeps its pass.
    const sorvane_test::LongWorkerStopBound bound;
    // The processor's analyser lock keeps the feed and the preparation apart; the analysis and
    // reader threads run regardless.
    juce::CriticalSection analyserLock;
    Analyser a (spectrumFlags | 32, 48000.0);
    a.prepare (256, 48000.0);

    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 };
    std::thread audio ([&]
    {
        BinSine sine { a.getFftSize(), 30 };
        juce::AudioBuffer<float> b (2, 256);
        while (! done.load())
        {
            sine.fill (b, 2);
            const juce::ScopedLock sl (analyserLock);
            a.pushBlock (b, 2);
        }
    });
    std::thread reader ([&]
    {
        while (! done.load())
        {
            if (a.newData.exchange (false))
            {
                const juce::ScopedLock sl (a.lock);
                juce::ignoreUnused (a.spectrum.getAverage()[30], a.level.load(), a.sampleRate.load());
                ++reads;
            }
            std::this_thread::yield();
        }
    });

    const double rates[] = { 44100.0, 96000.0, 48000.0 };
    for (int round = 0; round < 6; ++round)
    {
        const auto before = reads.load();
        EXPECT_TRUE (waitUntil ([&] { return reads.load() > before; })) << round;
        const juce::ScopedLock sl (analyserLock);
        a.prepare (256, rates[round % 3]);
    }

    done = true;
    audio.join();
    reader.join();
    EXPECT_TRUE (a.stopThread (30000));
}

// A reader holds the spectrum lock past the analyser's end while the analysis waits for it:
// the end waits no longer than the bound, and the analysis, left to finish, touches nothing that
// went with the analyser (run under AddressSanitizer).
TEST (FftAnalyserThread, AnAnalyserHeldInAPassGoesWithinTheBoundAndLeavesThePassWhatItUses)
{
    sorvane_test::ThreadKillWatch watch;
    const sorvane_test::ShortWorkerStopBound bound;
    auto a = std::make_unique<Analyser> (spectrumFlags, 48000.0);
    a->prepare (512, 48000.0);
    auto& lock = a->lock;

    {
        auto reading = std::make_unique<juce::ScopedLock> (lock);
        // Three frames' worth: the first is skipped, the second waits for the lock.
        BinSine sine { a->getFftSize(), 40 };
        juce::AudioBuffer<float> block (1, a->getFftSize());
        for (int i = 0; i < 3; ++i)
        {
            sine.fill (block, 1);
            a->pushBlock (block, 1);
        }
        ASSERT_TRUE (sorvane_test::waitUntilAThreadWaitsOn (&lock));

        EXPECT_EQ (sorvane_test::ownerGoesWithinTheBound ([&] { a.reset(); }, &lock, [&] { reading.reset(); }), "");
    }

    EXPECT_TRUE (sorvane_test::waitUntilNoFinisherRuns());
    EXPECT_FALSE (watch.killed.load());
}

TEST (OouraFFT, MatchesADirectTransformAndInvertsExactly)
{
    constexpr int n = 64;
    cmn::OouraFFT fft;
    fft.init (n);
    ASSERT_EQ (fft.getSize(), n);

    juce::Random rng (7);
    std::vector<float> x (n), re (n), im (n), back (n);
    for (auto& v : x)
        v = rng.nextFloat() * 2.0f - 1.0f;

    fft.forward (x.data(), re.data(), im.data());
    for (int k = 0; k <= n / 2; ++k)
    {
        double r = 0, i = 0;
        for (int j = 0; j < n; ++j)
        {
            r += x[(size_t) j] * std::cos (juce::MathConstants<double>::twoPi * j * k / n);
            i -= x[(size_t) j] * std::sin (juce::MathConstants<double>::twoPi * j * k / n);
        }
        EXPECT_NEAR (re[(size_t) k], r, 1.0e-4) << k;
        EXPECT_NEAR (im[(size_t) k], (k == 0 || k == n / 2) ? 0.0 : i, 1.0e-4) << k;
    }

    fft.inverse (re.data(), im.data(), back.data(), true);
    for (int j = 0; j < n; ++j)
        EXPECT_NEAR (back[(size_t) j], x[(size_t) j], 1.0e-5f);

    fft.inverse (re.data(), im.data(), back.data(), false);
    EXPECT_NEAR (back[3], x[3] * n, 1.0e-3f);
}
