#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "engine/meters/MeterProcessor.h"
#include "tests/support/ThreadProbe.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WorkerBound.h"

using Meter = mtr::MeterProcessor<float>;

namespace
{
    constexpr float meterFloorDb = -113.0203f;

    // Period of 64 samples: the samples at 16 and 48 are exactly +1 and -1.
    juce::AudioBuffer<float> sineBlock (int channels, int samples, float amplitude)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int i = 0; i < samples; ++i)
            for (int c = 0; c < channels; ++c)
                b.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * (i % 64) / 64.0));
        return b;
    }

    // A prepared meter whose blocks the test analyses by hand, once its thread has ended;
    // nothing when the thread did not end.
    std::unique_ptr<Meter> makeStepped (double rate = 48000.0)
    {
        auto m = std::make_unique<Meter>();
        m->prepare (2, 512, rate);
        if (! m->stopThread (30000))
        {
            ADD_FAILURE() << "the meter thread did not end";
            return nullptr;
        }
        return m;
    }

}

TEST (MeterProcessor, LevelsBeforeAndAfterPreparation)
{
    // The stop must succeed, however long a busy machine keeps the thread's pass.
    const sorvane_test::LongWorkerStopBound bound;
    Meter m;
    EXPECT_FALSE (m.isGainReduction);
    EXPECT_EQ (m.getNumChannels(), 1);
    EXPECT_EQ (m.getLevel (0), -100.0f);

    mtr::MeterSnapshot s;
    s.numChannels = 42;
    m.readState (s);
    EXPECT_EQ (s.numChannels, 42) << "nothing is written before preparation";

    m.prepare (2, 512, 44100.0);
    EXPECT_TRUE (m.isThreadRunning());
    EXPECT_EQ (m.getNumChannels(), 2);
    EXPECT_EQ (m.getLevel (0), meterFloorDb);
    m.readState (s);
    EXPECT_EQ (s.numChannels, 2);
    EXPECT_EQ (s.mode, 0);
    EXPECT_EQ (s.rms[1], meterFloorDb);

    m.stop();
    EXPECT_FALSE (m.isThreadRunning());
    s.numChannels = 42;
    m.readState (s);
    EXPECT_EQ (s.numChannels, 2) << "a stopped meter reports its cleared state";
}

TEST (MeterProcessor, FullScaleSineReadsZeroDbAndCountsSamplesAtOne)
{
    auto m = makeStepped();
    ASSERT_NE (m, nullptr);
    auto b = sineBlock (2, 4096, 1.0f);
    m->pushMeterFifo (b, 2);
    EXPECT_EQ (m->getNumQueued(), 4096);
    ASSERT_TRUE (m->analyseNextBlock());
    EXPECT_EQ (m->getNumQueued(), 0);

    mtr::MeterSnapshot s;
    m->readState (s);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FLOAT_EQ (s.peak[c], 0.0f);
        EXPECT_FLOAT_EQ (s.peakHold[c], 0.0f);
        EXPECT_FLOAT_EQ (s.peakMax[c], 0.0f);
        EXPECT_EQ (s.overs[c], 128) << "two samples of magnitude 1.0 per period";
    }

    // 0.9999 itself is not an over.
    auto below = sineBlock (2, 4096, 0.9999f);
    m->pushMeterFifo (below, 2);
    ASSERT_TRUE (m->analyseNextBlock());
    m->readState (s);
    EXPECT_EQ (s.overs[0], 128);
}

TEST (MeterProcessor, EachBlockAdvancesTheBallisticsBy4097Samples)
{
    auto m = makeStepped (48000.0);
    ASSERT_NE (m, nullptr);
    auto loud = sineBlock (2, 4096, 1.0f);
    juce::AudioBuffer<float> silent (2, 4096);
    silent.clear();

    m->pushMeterFifo (loud, 2);
    m->analyseNextBlock();
    m->pushMeterFifo (silent, 2);
    m->analyseNextBlock();

    EXPECT_NEAR (m->getLevel (0), -78.0f / 4.5f * 4097.0f / 48000.0f, 1.0e-3f);
}

TEST (MeterProcessor, LevelCalculatorReadsSineAtZeroAndSilenceAtItsFloor)
{
    mtr::MeterLevelCalculator calc (2, 4096, 48000.0);
    auto sine = sineBlock (2, 4097, 1.0f);
    calc.analyse (sine);
    EXPECT_NEAR (calc.getLevel (0), 0.0f, 1.0e-3f);

    juce::AudioBuffer<float> silent (1, 4097);
    silent.clear();
    calc.analyse (silent);
    EXPECT_NEAR (calc.getLevel (0), -110.0100f, 1.0e-3f);
    EXPECT_NEAR (calc.getLevel (1), -110.0100f, 1.0e-3f) << "a missing channel reads the floor";
    EXPECT_EQ (calc.getLevel (2), 0.0f);
}

TEST (MeterProcessor, FullFifoDropsWholeBlocks)
{
    auto m = makeStepped (48000.0);
    ASSERT_NE (m, nullptr);
    juce::AudioBuffer<float> big (2, 47000), small (2, 1000);
    big.clear();
    small.clear();
    m->pushMeterFifo (big, 2);
    m->pushMeterFifo (small, 2);   // 1000 > 47999 - 47000: dropped
    EXPECT_EQ (m->getNumQueued(), 47000);
    juce::AudioBuffer<float> fits (2, 999);
    fits.clear();
    m->pushMeterFifo (fits, 2);
    EXPECT_EQ (m->getNumQueued(), 47999);
}

TEST (MeterProcessor, StopClearsTheStateAndIgnoresPushes)
{
    auto m = makeStepped();
    ASSERT_NE (m, nullptr);
    auto loud = sineBlock (2, 4096, 1.0f);
    m->pushMeterFifo (loud, 2);
    m->analyseNextBlock();
    m->stop();

    // Stopped (the audio device went away), it reports silence rather than its last levels.
    EXPECT_EQ (m->getLevel (0), meterFloorDb);
    mtr::MeterSnapshot s;
    m->readState (s);
    EXPECT_EQ (s.numChannels, 2);
    for (const auto* list : { s.rms, s.rmsHold, s.peak, s.peakHold })
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (list[c], meterFloorDb) << c;

    m->pushMeterFifo (loud, 2);
    EXPECT_EQ (m->getNumQueued(), 0);
}

// The audio thread feeds while the display polls; the host prepares again without a release.
TEST (MeterProcessor, FeedingPollingAndPreparingAgain)
{
    // Preparing again and the stop must stop the thread, however long a busy machine keeps its pass.
    const sorvane_test::LongWorkerStopBound bound;
    Meter m;
    for (const double rate : { 48000.0, 96000.0 })
    {
        m.prepare (2, 512, rate);

        std::atomic<bool> done { false };
        std::thread audio ([&]
        {
            auto b = sineBlock (2, 512, 1.0f);
            while (! done.load())
            {
                m.pushMeterFifo (b, 2);
                m.notifyIfBlockReady();
                std::this_thread::yield();
            }
        });

        EXPECT_TRUE (waitUntil ([&]
        {
            mtr::MeterSnapshot s;
            m.readState (s);
            return s.numChannels == 2 && s.peak[0] == 0.0f && s.peak[1] == 0.0f;
        })) << rate;

        done = true;
        audio.join();
    }

    m.stop();
    EXPECT_FALSE (m.isThreadRunning());
}

TEST (MeterProcessorThread, AMeterHeldInAPassIsWaitedForNoLongerThanTheBoundAndLeavesThePassWhatItUses)
{
    sorvane_test::ThreadKillWatch watch;
    const sorvane_test::ShortWorkerStopBound bound;
    auto meter = std::make_unique<Meter>();
    meter->prepare (2, 512, 48000.0);
    auto& lock = meter->meterLock;

    {
        // A display reads the meter under its lock; the measured block waits for it, past the
        // meter's own end.
        auto reading = std::make_unique<juce::ScopedLock> (lock);
        const auto block = sineBlock (2, 8192, 0.5f);
        meter->pushMeterFifo (block, 2);
        meter->notifyIfBlockReady();
        ASSERT_TRUE (sorvane_test::waitUntilAThreadWaitsOn (&lock));

        {
            sorvane_test::BoundedCall stop ([&] { EXPECT_FALSE (meter->stop()); });
            EXPECT_TRUE (stop.ready()) << "stop waited past the bound";
        }
        {
            // Preparing again needs the thread gone: the meter stays unprepared instead.
            sorvane_test::BoundedCall prepare ([&] { meter->prepare (2, 512, 48000.0); });
            const auto inTime = prepare.ready();
            EXPECT_TRUE (inTime) << "prepare waited past the bound";
            if (! inTime)
                reading.reset();
        }
        EXPECT_FALSE (meter->isPrepared());
        EXPECT_TRUE (meter->isThreadRunning()) << "left to end its pass";

        EXPECT_EQ (sorvane_test::ownerGoesWithinTheBound ([&] { meter.reset(); }, &lock, [&] { reading.reset(); }), "");
    }

    // The pass ends with the meter's state, which goes with its finisher; under AddressSanitizer
    // nothing freed is touched meanwhile.
    EXPECT_TRUE (sorvane_test::waitUntilNoFinisherRuns());
    EXPECT_FALSE (watch.killed.load());
}
