// The display's threads against the message thread and the audio thread: "sum_calc" while bands
// change, the analyser threads while the audio thread feeds them and panels come and go.
#include "eq_editor/DisplayMaps.h"
#include "tests/eq_editor/support/EqDisplayTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ThreadProbe.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace eqtest;

namespace eq_display_threads_test
{
struct ThreadsFixture : PanelFixture
{
    peq::ProEqPanel& makeSmallPanel()
    {
        makePanel(500, 200);
        return *panel;
    }
};
} // namespace eq_display_threads_test
using namespace eq_display_threads_test;

TEST_F(ThreadsFixture, SumCalcFollowsBandChangesMadeOnTheMessageThread)
{
    makeSmallPanel();
    model.setBand(1, "powered", 1.0f);
    auto& sums = *panel->getResponses();
    for (int i = 0; i < 60; ++i)
    {
        model.setBand(1, "freq", 200.0f + 50.0f * (float) i);
        model.setBand(1, "gain", (float) (i % 13) - 6.0f);
        if (i % 10 == 0)
            model.setView("maximum_db", (float) (i / 10 % 3));
        if (i % 7 == 0)
            panel->setBounds(0, 0, 500 - i, 200 + i);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        // A paint may run at any moment: it only tries the buffer locks.
        juce::Image image(juce::Image::ARGB, 500, 300, true);
        juce::Graphics g(image);
        sums.paintEntireComponent(g, false);
    }
    // With the last values the curve settles where the band's peak is.
    model.setView("maximum_db", 2.0f);
    model.setBand(1, "gain", 12.0f);
    ASSERT_TRUE(sorvane_test::pumpUntil([&] {
        const auto bounds = sums.copyFrontCurve(0).getBounds();
        return ! bounds.isEmpty() && std::abs(bounds.getY() - peq::display::yForGain(12.0f, 14.0f, sums.getHeight() - 28.0f, 30.0f)) < 0.5f;
    }));
    panel.reset();
}

TEST_F(ThreadsFixture, PanelsComeAndGoWhileTheAudioThreadFeedsTheAnalysers)
{
    std::atomic<bool> running { true };
    std::thread audio([&] {
        juce::AudioBuffer<float> block(4, 512);
        juce::Random random(7);
        while (running.load())
        {
            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < 512; ++i)
                    block.setSample(ch, i, random.nextFloat() * 0.5f - 0.25f);
            model.controller.processor->process(block);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    model.setView("conflict_on", 1.0f);
    model.setBand(0, "powered", 1.0f);
    for (int round = 0; round < 15; ++round)
    {
        makeSmallPanel();
        EXPECT_TRUE(model.controller.processor->inOutAnalyzer.isThreadRunning());
        EXPECT_TRUE(model.controller.processor->conflictAnalyzer.isThreadRunning());
        sorvane_test::pumpUntil([] { return false; }, 15);
        model.setBand(1, "powered", (float) (round % 2));
        panel.reset();
        EXPECT_FALSE(model.controller.processor->inOutAnalyzer.isThreadRunning());
        EXPECT_FALSE(model.controller.processor->conflictAnalyzer.isThreadRunning());
    }

    running = false;
    audio.join();
}

TEST_F(ThreadsFixture, ASumPassThatCannotFinishIsNeitherKilledNorWaitedForWhenTheDisplayGoes)
{
    sorvane_test::ThreadKillWatch watch;
    const auto& processor = model.controller.processor;
    const auto holders = processor.use_count();
    makeSmallPanel();
    model.setBand(1, "powered", 1.0f);
    auto& sums = *panel->getResponses();
    auto& filter = processor->bands[1].audioFilter;

    {
        // A pass started after this needs the band's response, which is held here.
        const juce::ScopedWriteLock busy(filter.responseLock);
        const auto passes = sums.getPassCount();
        ASSERT_TRUE(waitUntil([&] { return sums.getPassCount() > passes; }));

        panel.reset();
        EXPECT_FALSE(watch.killed.load());
        EXPECT_GT(processor.use_count(), holders) << "the pass still has the processor";
    }

    // Once the pass can end, the thread ends and lets go of what it used.
    EXPECT_TRUE(waitUntil([&] { return processor.use_count() == holders; }));
    EXPECT_FALSE(watch.killed.load());
}
