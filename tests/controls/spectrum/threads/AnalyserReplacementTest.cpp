// The display's readers against a processor that replaces and stops its analysers while audio
// runs: no reader may touch a deleted analyser (run under ThreadSanitizer and AddressSanitizer).
#include "tests/controls/spectrum/SpectrumTestSupport.h"
#include "tests/support/ThreadProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST (AnalyserReplacement, DisplayReadersKeepTheirAnalyserWhileTheProcessorReplacesIt)
{
    auto processor = spectrum_test::makeProcessor (35);

    juce::Component top;
    juce::Render3DManager renderer (top);
    cmn::SpectrumPanel panel (spectrum_test::unusedEditor(), renderer, *processor);
    panel.setSize (300, 120);
    auto& comp = *panel.comp;
    ASSERT_NE (comp.inputLevel, nullptr);
    ASSERT_NE (comp.outputLevel, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 }, blocks { 0 };

    // What a render pass does with the analysers: takes the new-data flags and samples the
    // level timelines, under the render lock.
    std::thread render ([&]
    {
        double t = 1.0;
        while (! stop)
        {
            const juce::ScopedLock sl (comp.renderLock);
            if (auto a = processor->getInputAnalyser())
                a->newData.exchange (false);
            if (auto a = processor->getOutputAnalyser())
                a->newData.exchange (false);
            comp.inputLevel->updatePath (t);
            comp.outputLevel->updatePath (t);
            t += 0.004;
            ++reads;
        }
    });

    std::thread audio ([&]
    {
        auto buffer = test::constantBuffer (2, 512, 0.5f);
        juce::MidiBuffer midi;
        while (! stop)
        {
            processor->processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (int i = 0; i < 42; ++i)  // ends with analysers in place
    {
        if (i % 4 == 3)
            processor->stopAnalysers();
        else
            processor->startAnalysers (false);
    }

    // Let both threads run against the final analysers too.
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while ((reads < 50 || blocks < 50) && juce::Time::getMillisecondCounter() < end)
        std::this_thread::yield();

    stop = true;
    render.join();
    audio.join();
    EXPECT_GE (reads.load(), 50);
    EXPECT_GE (blocks.load(), 50);
    EXPECT_NE (processor->getInputAnalyser(), nullptr);
    processor->stopAnalysers();
}

TEST (AnalyserReplacement, AReplacedAnalyserStopsButLivesWhileReferenced)
{
    auto processor = spectrum_test::makeProcessor (6 | 1);
    auto held = processor->getOutputAnalyser();
    ASSERT_NE (held, nullptr);
    ASSERT_TRUE (held->isThreadRunning());

    processor->startAnalysers (false);
    EXPECT_NE (processor->getOutputAnalyser(), held);
    EXPECT_FALSE (held->isThreadRunning());   // stopped by the processor, not by the last reader
    EXPECT_EQ (held.use_count(), 1);          // only this reader keeps it
    EXPECT_EQ (held->mode, 7);

    processor->stopAnalysers();
    EXPECT_EQ (processor->getOutputAnalyser(), nullptr);
    EXPECT_EQ (processor->getInputAnalyser(), nullptr);
}
} // namespace

namespace
{
TEST (AnalyserReplacement, AnAnalyserStuckInAPassIsNeitherKilledNorWaitedForAndGoesWhenThePassEnds)
{
    sorvane_test::ThreadKillWatch watch;
    auto processor = spectrum_test::makeProcessor (6 | 1);
    std::weak_ptr<cmn::FftAnalyser<float>> watched;

    {
        auto analyser = processor->getOutputAnalyser();
        ASSERT_NE (analyser, nullptr);
        watched = analyser;

        // A reader holds the spectrum lock; the analysis of the second frame (the first is
        // skipped) waits for it.
        const juce::ScopedLock reading (analyser->lock);
        auto block = test::constantBuffer (2, analyser->getFftSize(), 0.25f);
        for (int i = 0; i < 3; ++i)
            analyser->pushBlock (block, 2);
        ASSERT_TRUE (sorvane_test::waitUntilAThreadWaitsOn (&analyser->lock));

        processor->stopAnalysers();
        EXPECT_FALSE (watch.killed.load());
        EXPECT_TRUE (analyser->isThreadRunning()) << "left to end its pass";
        EXPECT_EQ (processor->getOutputAnalyser(), nullptr);
    }

    EXPECT_TRUE (waitUntil ([&] { return watched.expired(); })) << "deleted once its thread has ended";
    EXPECT_FALSE (watch.killed.load());
}
} // namespace
