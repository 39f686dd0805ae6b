// The display's render pass against a processor that replaces and stops its analysers while
// audio runs: the pass may not touch a deleted analyser (run under ThreadSanitizer and
// AddressSanitizer).
#include "tests/controls/spectrum/SpectrumTestSupport.h"
#include "tests/gpu/render/GpuTestFixture.h"
#include "tests/support/ThreadProbe.h"
#include "tests/support/WorkerBound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using ReplacementFixture = gputest::GpuFixture;

TEST_F (ReplacementFixture, TheRenderPassKeepsItsAnalysersWhileTheProcessorReplacesThem)
{
    // Both analysers, with spectra and level timelines: the pass reads each of them.
    auto processor = spectrum_test::makeProcessor (1 | 2 | 4 | 32);
    openWindow (320, 140);
    auto comp = std::make_unique<cmn::SpectrumComp> (*manager, *processor);
    ASSERT_TRUE (comp->showInputSpectrum && comp->showOutputSpectrum);
    ASSERT_NE (comp->inputLevel, nullptr);
    ASSERT_NE (comp->outputLevel, nullptr);

    // The overlay runs at the end of each of the display's render passes.
    std::atomic<int> passes { 0 };
    {
        const juce::ScopedLock sl (comp->callbackLock);
        comp->renderOverlay = [&] (cmn::SpectrumComp&, juce::NanoVGGraphicsContext&, const juce::Rectangle<int>&) { ++passes; };
    }
    comp->setBounds (0, 0, 300, 120);
    top->addAndMakeVisible (*comp);

    std::atomic<bool> stop { false }, replaced { false };
    std::atomic<int> blocks { 0 }, roundsWithAPass { 0 };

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

    // The analysers are replaced off the message thread, as a device start's preparation does,
    // with a render pass after each replacement (the message thread pumps for them below; its
    // bound ends the wait of a display that stopped drawing).
    std::thread replacer ([&]
    {
        for (int i = 0; i < 42 && ! stop; ++i)  // ends with analysers in place
        {
            if (i % 4 == 3)
                processor->stopAnalysers();
            else
                processor->startAnalysers (false);

            const auto seen = passes.load();
            while (passes.load() == seen && ! stop)
                std::this_thread::yield();
            if (passes.load() != seen)
                ++roundsWithAPass;
        }
        replaced = true;
    });

    // Let the pass and the audio run against the final analysers too. The bound only ends the
    // wait of a display that stopped drawing: the 42 rounds alone take minutes on a loaded
    // machine under the thread sanitizer.
    int passesAtEnd = 0;
    EXPECT_TRUE (gputest::pumpUntil ([&]
    {
        if (! replaced)
            passesAtEnd = passes.load();
        return replaced && passes.load() >= passesAtEnd + 5 && blocks.load() >= 50;
    }, 600000));

    stop = true;
    replacer.join();
    audio.join();
    EXPECT_EQ (roundsWithAPass.load(), 42) << "replacements not followed by a render pass";
    EXPECT_NE (processor->getInputAnalyser(), nullptr);

    comp.reset();
    processor->stopAnalysers();
}

TEST (AnalyserReplacement, AReplacedAnalyserStopsButLivesWhileReferenced)
{
    // The replacement must stop the old analyser's thread, however long a busy machine keeps its pass.
    const sorvane_test::LongWorkerStopBound bound;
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
