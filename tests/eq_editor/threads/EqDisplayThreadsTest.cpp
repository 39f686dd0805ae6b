// The display's threads against the message thread and the audio thread: "sum_calc" while bands
// change, the analyser threads while the audio thread feeds them and panels come and go.
#include "eq_editor/DisplayMaps.h"
#include "tests/eq_editor/support/EqDisplayTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ThreadProbe.h"
#include "tests/support/WorkerBound.h"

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
    // A panel that goes must stop the analysers' threads, however long a busy machine keeps a pass.
    const sorvane_test::LongWorkerStopBound bound;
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

TEST(SumCalcLifetime, APassThatOutlivesTheDisplayAndTheEqualiserTouchesNothingTheyOwned)
{
    sorvane_test::ThreadKillWatch watch;
    const sorvane_test::ShortWorkerStopBound bound;
    auto model = std::make_unique<EqModel>();
    juce::Component top;
    juce::Render3DManager renderer { top };
    auto panel = std::make_unique<peq::ProEqPanel>(renderer, model->controller, *model->style);
    top.setBounds(0, 0, 500, 200);
    top.addAndMakeVisible(*panel);
    panel->setBounds(0, 0, 500, 200);
    model->setBand(1, "powered", 1.0f);
    const std::weak_ptr<peq::ProEqProcessor<float>> equaliser = model->controller.processor;

    {
        // A pass needs to write the band's response, which is held here until the display, the
        // equaliser and the parameter trees it listened to are gone.
        auto& response = model->controller.processor->bands[1].audioFilter.responseLock;
        auto busy = std::make_unique<juce::ScopedReadLock>(response);
        ASSERT_TRUE(waitUntil([&] { return sorvane_test::aWriterWaitsOn(response); })) << "no pass reached the band";

        // Made on a thread of its own (the display is off screen, and the message thread only
        // waits meanwhile), so that a wait without a bound fails here instead of hanging.
        sorvane_test::BoundedCall goes([&] {
            panel.reset();
            model.reset();
        });
        const bool inTime = goes.ready();
        EXPECT_TRUE(inTime) << "the display or the equaliser waited for the held pass past the bound";
        if (inTime)
        {
            EXPECT_TRUE(equaliser.expired()) << "the pass kept the equaliser, which would go on its thread";
            EXPECT_TRUE(sorvane_test::aThreadIsNamed("sum_calc")) << "the pass is left to finish";
        }
        busy.reset();
        goes.finish();
    }

    // The pass ends, and what it kept goes with its finisher; under AddressSanitizer nothing
    // freed with the equaliser or its trees may be touched meanwhile.
    EXPECT_TRUE(sorvane_test::waitUntilNoFinisherRuns());
    EXPECT_TRUE(equaliser.expired());
    EXPECT_TRUE(waitUntil([] { return ! sorvane_test::aThreadIsNamed("sum_calc"); }));
    EXPECT_FALSE(watch.killed.load());
}
