/*
 * Tests the two analysers and `AnalyserViewControl`, which turns parameter changes into switches,
 * decay, tilt and strength on their channels. The conflict-curve tests write channel display
 * curves directly and call `runPass` on an unprepared analyser, so only the curve arithmetic runs.
 * The thread test uses one std::thread as the audio side, another as the display reader, and
 * switches parameters from the test thread. The last tests hold a lock that an analyser thread's
 * pass waits on, then destroy the analyser, so its stop bound is exercised.
 */
#include <gtest/gtest.h>
#include <JuceHeader.h>
#include <atomic>
#include <functional>
#include <thread>

#include "engine/analysers/AnalyserViewControl.h"
#include "tests/support/ThreadProbe.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WorkerBound.h"

using InOut = peq::PrePostFFTAnalyzer<float>;
using Conflict = peq::ConflictAnalyzer<float>;

namespace
{
    // 48 kHz, blocks of at most 48 samples, two channels.
    const juce::dsp::ProcessSpec spec48 { 48000.0, 48, 2 };

    // The same 0.5-amplitude sine on both channels; `step` is the phase advance per sample in
    // radians.
    juce::AudioBuffer<float> toneBlock (int samples, double step = 0.2)
    {
        juce::AudioBuffer<float> b (2, samples);
        for (int i = 0; i < samples; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, 0.5f * (float) std::sin (step * i));
        return b;
    }

    // Display points 0–199 take the first level and points 200–399 the second. In the 100-point
    // conflict curve this step falls at bin 50, as the smoothing test reads it. The result lock is
    // taken as the analysers take it.
    void setCurve (peq::AnalyzerChannel<float>& ch, float dbBelowBin50, float dbFromBin50)
    {
        const juce::ScopedLock sl (ch.resultLock);
        for (int i = 0; i < 400; ++i)
            ch.displayCurve[(size_t) i] = i < 200 ? dbBelowBin50 : dbFromBin50;
    }

}

struct ConflictCase
{
    const char* name;
    float a, b;          // constant display levels of channels A and B
    float primed;        // curve value before the pass
    float expected;      // every bin after the pass
};

class ConflictCurve : public ::testing::TestWithParam<ConflictCase> {};

TEST_P (ConflictCurve, FollowsTheWeakerSpectrumAgainstTheThreshold)
{
    const auto& p = GetParam();
    Conflict c;
    setCurve (c.channelA, p.a, p.a);
    setCurve (c.channelB, p.b, p.b);
    c.conflictCurve.fill (p.primed);

    c.runPass();   // unprepared channels analyse nothing: the curves stay as set

    EXPECT_TRUE (c.newData.load());
    // For "equal at -20 dB": d = (-40) × 0.375 = -15 and e = 15.001, so v = -5/15.001 ≈ -0.333. In
    // these cases the curve keeps the larger of v and 98 % of its old value, so a primed 0.5 gives
    // 0.49.
    for (auto v : c.conflictCurve)
        EXPECT_NEAR (v, p.expected, 1.0e-4f) << p.name;
}

// Strength 0.375: d = min (0, (muA + muB) * 0.375), e = 0.001 - d, v = (min (0.001, a, b) - d) / e.
INSTANTIATE_TEST_SUITE_P (Levels, ConflictCurve, ::testing::Values (
    ConflictCase { "equal at -20 dB",          -20.0f, -20.0f, -1.0f, (-20.0f + 15.0f) / 15.001f },
    ConflictCase { "primed peak decays 2 %",   -20.0f, -20.0f,  0.5f, 0.49f },
    ConflictCase { "weaker channel decides",   -10.0f, -30.0f, -2.0f, (-30.0f + 15.0f) / 15.001f },
    ConflictCase { "threshold at 0 dB",          0.0f,   0.0f, -1.0f, 0.0f }));

// Each channel's mean level is (200 × -100 + 200 × -10)/400 = -55, so d = -110 × 0.375 = -41.25.
TEST (ConflictCurve, SmoothsNeighboursButKeepsTheEnds)
{
    Conflict c;
    setCurve (c.channelA, -100.0f, -10.0f);
    setCurve (c.channelB, -100.0f, -10.0f);
    c.conflictCurve.fill (-10.0f);
    c.runPass();

    // d = -41.25: below bin 50 v = -1.424, from it v = 0.7575; the step is smoothed.
    const auto low = (-100.0f + 41.25f) / 41.251f, high = (-10.0f + 41.25f) / 41.251f;
    EXPECT_NEAR (c.conflictCurve[0], low, 1.0e-4f);
    EXPECT_NEAR (c.conflictCurve[99], high, 1.0e-4f);
    // Bins 0 and 99 keep their unsmoothed values, while bins 49 and 50 on either side of the step
    // are pulled toward each other.
    EXPECT_GT (c.conflictCurve[49], low);
    EXPECT_LT (c.conflictCurve[50], high);

    // The snapshot is the conflict curve as one channel of 100 samples. Reading it clears the
    // analyser's flag and channel A's flag.
    juce::AudioBuffer<float> snapshot;
    c.channelA.newData = true;
    c.readAnalyserSnapshot (snapshot);
    EXPECT_EQ (snapshot.getNumChannels(), 1);
    EXPECT_EQ (snapshot.getNumSamples(), 100);
    EXPECT_EQ (snapshot.getSample (0, 50), c.conflictCurve[50]);
    EXPECT_FALSE (c.newData.load());
    EXPECT_FALSE (c.channelA.newData.load());
}

// Choice values, going by the test's comments: 0 Off, 1 On, 2 Frz. Only moving into or out of Off
// resets a channel. Frz pins decay at 1. Speed choice 0 gives decay 0.90 and choice 4 gives 0.99;
// a frozen channel takes the current speed when set back to On. Tilt choice 3 gives 4.5 on the
// in/out channels only. Conflict strength 0.5 is stored as 0.375. A name the control does not
// handle returns false.
TEST (AnalyserViewControl, SwitchesResetOnlyWhenLeavingOrEnteringOff)
{
    InOut io;
    Conflict cf;
    io.prepare (spec48);
    io.active = true;
    peq::AnalyserViewControl view (io, cf);
    auto tone = toneBlock (3000);

    // True while the channel holds queued samples.
    auto fed = [&] (peq::AnalyzerChannel<float>& ch) { return ch.getNumReady() > 0; };

    io.pushInput (tone, 2);
    ASSERT_TRUE (fed (io.inputChannel));

    view.parameterChanged ("fft_in_on", 2.0f);   // On -> Frz: no reset
    EXPECT_TRUE (fed (io.inputChannel));
    EXPECT_EQ (io.inputChannel.decayFactor.load(), 1.0f);
    EXPECT_TRUE (io.inEnabled.load());

    view.parameterChanged ("fft_in_on", 0.0f);   // to Off: reset and disabled
    EXPECT_FALSE (fed (io.inputChannel));
    EXPECT_FALSE (io.inEnabled.load());
    io.pushInput (tone, 2);
    EXPECT_FALSE (fed (io.inputChannel)) << "a disabled channel is not fed";

    view.parameterChanged ("fft_side_on", 1.0f);   // Off -> On: reset, enabled, speed factor
    EXPECT_TRUE (io.sideEnabled.load());
    io.pushSide (tone, 2);
    EXPECT_TRUE (fed (io.sideChannel));

    view.parameterChanged ("fft_speed", 0.0f);
    EXPECT_EQ (io.sideChannel.decayFactor.load(), 0.90f);
    EXPECT_EQ (io.outputChannel.decayFactor.load(), 0.90f);

    view.parameterChanged ("fft_out_on", 2.0f);
    view.parameterChanged ("fft_speed", 4.0f);
    EXPECT_EQ (io.outputChannel.decayFactor.load(), 1.0f) << "a frozen channel keeps decay 1";
    EXPECT_EQ (io.sideChannel.decayFactor.load(), 0.99f);
    view.parameterChanged ("fft_out_on", 1.0f);   // Frz -> On takes the current speed
    EXPECT_EQ (io.outputChannel.decayFactor.load(), 0.99f);

    view.parameterChanged ("fft_tilt", 3.0f);
    EXPECT_EQ (io.inputChannel.tilt.load(), 4.5f);
    EXPECT_EQ (io.sideChannel.tilt.load(), 4.5f);
    EXPECT_EQ (cf.channelA.tilt.load(), 0.0f) << "the conflict channels keep tilt 0";

    view.parameterChanged ("conflict_strength", 0.5f);
    view.parameterChanged ("conflict_scale", 2.0f);
    EXPECT_EQ (cf.strength.load(), 0.375f);
    EXPECT_EQ (cf.scale.load(), 2.0f);
    EXPECT_FALSE (view.parameterChanged ("threshold", 1.0f));

    // A preparation sets every channel back to decay 0.95.
    io.prepare (spec48);
    EXPECT_EQ (io.outputChannel.decayFactor.load(), 0.95f);
}

// With `active` false nothing is queued. Disabling a channel, and enabling it again, empties it.
// `notifyIfReady` reports only an enabled channel with a whole frame waiting, and `runPass`
// returns how many channels it analysed.
TEST (PrePostFFTAnalyzer, NotifiesOnlyForEnabledChannelsWithAWholeFrame)
{
    InOut io;
    io.prepare (spec48);
    auto tone = toneBlock (2048);

    io.pushInput (tone, 2);
    EXPECT_EQ (io.inputChannel.getNumReady(), 0) << "inactive: nothing is fed";

    io.active = true;
    io.pushInput (tone, 2);
    io.pushOutput (tone, 2);
    io.setInEnabled (false);
    io.setOutEnabled (false);
    io.pushInput (tone, 2);
    io.pushOutput (tone, 2);
    EXPECT_FALSE (io.notifyIfReady()) << "all switches off";

    io.setOutEnabled (true);
    EXPECT_FALSE (io.notifyIfReady()) << "the enable reset emptied the channel";
    io.pushOutput (tone, 2);
    EXPECT_TRUE (io.notifyIfReady());
    EXPECT_EQ (io.runPass(), 1);
    EXPECT_TRUE (io.outputChannel.newData.load());
}

// Display lifetime: the threads start and stop cleanly while the audio thread feeds and the
// message thread switches.
TEST (Analysers, ThreadsRunWhileFeedingSwitchingAndReading)
{
    // Every switch-off must stop the conflict thread, however long a busy machine keeps its pass.
    const sorvane_test::LongWorkerStopBound bound;
    InOut io;
    Conflict cf;
    io.prepare (spec48);
    cf.prepare (spec48);
    peq::AnalyserViewControl view (io, cf);

    // Display opens.
    io.active = true;
    // Opening mirrors the display: the in/out thread starts, `updateRunning` starts the conflict
    // thread once both `displayOpen` and `conflict_on` are set.
    io.startThread (juce::Thread::Priority::low);
    io.resetChannels();
    cf.displayOpen = true;
    cf.updateRunning();
    view.parameterChanged ("conflict_on", 1.0f);
    EXPECT_TRUE (cf.isThreadRunning());

    std::atomic<bool> done { false };
    // Pushes 48-sample blocks as fast as it can until `done`, racing the switches and reads below.
    std::thread audio ([&]
    {
        auto tone = toneBlock (48);
        while (! done.load())
        {
            io.pushInput (tone, 2);
            cf.pushB (tone, 2);
            io.pushOutput (tone, 2);
            cf.pushA (tone, 2);
            io.notifyIfReady();
            cf.notifyIfReady();
            std::this_thread::yield();
        }
    });

    std::atomic<int> outFrames { 0 }, conflictFrames { 0 };
    // Reads a curve or snapshot only when its flag is set, counting the frames it got.
    std::thread display ([&]
    {
        std::vector<float> curve (400);
        juce::AudioBuffer<float> snapshot;
        while (! done.load())
        {
            if (io.outputChannel.newData.load()) { io.outputChannel.readDisplayCurve (curve.data()); ++outFrames; }
            if (cf.newData.load()) { cf.readAnalyserSnapshot (snapshot); ++conflictFrames; }
            std::this_thread::yield();
        }
    });

    EXPECT_TRUE (waitUntil ([&] { return outFrames.load() > 2 && conflictFrames.load() > 2; }));

    // Each switch-off of `conflict_on` stops the conflict thread before `parameterChanged`
    // returns, since the check that follows does not wait.
    for (int i = 0; i < 3; ++i)
    {
        view.parameterChanged ("fft_in_on", 0.0f);
        view.parameterChanged ("fft_in_on", 2.0f);
        view.parameterChanged ("conflict_on", 0.0f);
        EXPECT_FALSE (cf.isThreadRunning());
        view.parameterChanged ("conflict_on", 1.0f);
        EXPECT_TRUE (cf.isThreadRunning());
    }

    const auto before = outFrames.load();
    EXPECT_TRUE (waitUntil ([&] { return outFrames.load() > before + 2; }));

    // Display closes.
    cf.displayOpen = false;
    cf.updateRunning();
    io.active = false;
    EXPECT_TRUE (io.stopThread (-1));
    io.resetChannels();
    EXPECT_FALSE (cf.isThreadRunning());

    done = true;
    audio.join();
    display.join();
}

namespace
{
    // The analyser's pass, which `startPass` sets going, waits for `lock`, held here past the
    // analyser's end: the end waits no longer than the bound, and the pass, left to finish,
    // touches nothing that went with the analyser (run under AddressSanitizer).
    template <typename Analyser>
    void expectHeldPassOutlivesTheAnalyser (const char* thread, std::unique_ptr<Analyser> analyser,
                                            juce::CriticalSection& lock, const std::function<void()>& startPass)
    {
        // Fails the test if a thread had to be killed; the short bound caps how long a destruction
        // waits for a worker.
        sorvane_test::ThreadKillWatch watch;
        const sorvane_test::ShortWorkerStopBound bound;

        {
            auto held = std::make_unique<juce::ScopedLock> (lock);
            // The pass is started while the lock is held, so its thread blocks on that lock until
            // it is released.
            startPass();
            ASSERT_TRUE (sorvane_test::waitUntilAThreadWaitsOn (&lock)) << thread;

            // Destroys the analyser with its pass still blocked and checks that this ends within
            // the bound. Only after that is the held lock let go, so the pass can finish.
            EXPECT_EQ (sorvane_test::ownerGoesWithinTheBound ([&] { analyser.reset(); }, &lock, [&] { held.reset(); }), "") << thread;
        }

        // Waits for the passes left behind to end before the watch reports.
        EXPECT_TRUE (sorvane_test::waitUntilNoFinisherRuns());
        EXPECT_FALSE (watch.killed.load());
    }
}

// Opening the display with the conflict switch on starts the thread. Its first pass ends by
// writing the conflict curve under `conflictLock`.
TEST (AnalyserThreads, AConflictAnalyserHeldInAPassGoesWithinTheBound)
{
    auto cf = std::make_unique<Conflict>();
    auto* analyser = cf.get();
    analyser->prepare (spec48);

    // The thread's first pass ends in the conflict curve, under its lock.
    expectHeldPassOutlivesTheAnalyser ("conflict_analyzer", std::move (cf), analyser->conflictLock, [analyser]
    {
        analyser->displayOpen = true;
        analyser->conflictOn = true;
        analyser->updateRunning();
    });
}

// A whole frame is queued before the thread starts, so its first pass writes the input channel's
// spectrum under that channel's result lock.
TEST (AnalyserThreads, AnInOutAnalyserHeldInAPassGoesWithinTheBound)
{
    auto io = std::make_unique<InOut>();
    auto* analyser = io.get();
    analyser->prepare (spec48);
    analyser->active = true;
    const auto frame = toneBlock (analyser->inputChannel.getFftSize());
    analyser->pushInput (frame, 2);

    // A whole frame waits in the input channel; its spectrum is written under the channel's
    // result lock.
    expectHeldPassOutlivesTheAnalyser ("in_out_fft_analyzer", std::move (io), analyser->inputChannel.resultLock, [analyser]
    {
        analyser->startThread (juce::Thread::Priority::low);
    });
}
