// The plot on a real OpenGL context: the gain-reduction curve, destruction while the render
// thread draws, and a picture of the plot with a running signal.
#include "tests/gpu/render/GpuTestFixture.h"
#include "tests/product/editor/plot/PlotFixture.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
struct PlotRenderFixture : gputest::GpuFixture
{
    std::unique_ptr<SorvaneProcessor> processor = plot_test::makePreparedProcessor();
    std::unique_ptr<SorvanePlotPanel> plot;
    std::atomic<bool> stopAudio { false };
    std::thread audio;

    void openPlot (int mask, int width, int height)
    {
        openWindow (width, height);
        plot = std::make_unique<SorvanePlotPanel> (spectrum_test::unusedEditor(), *manager, *processor, mask);
        plot->initPanel();
        plot->setBounds (0, 0, width, height);
        top->addAndMakeVisible (*plot);
    }

    // Plays a 200 Hz tone whose amplitude swells and fades every two seconds, in real time.
    void startSignal()
    {
        audio = std::thread ([this]
        {
            juce::AudioBuffer<float> block (2, 512);
            juce::MidiBuffer midi;
            double phase = 0.0, t = 0.0;
            while (! stopAudio)
            {
                for (int i = 0; i < 512; ++i, t += 1.0 / 48000.0)
                {
                    const auto envelope = 0.02 + 0.9 * std::pow (0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * t * 0.5), 3.0);
                    const auto v = (float) (envelope * std::sin (phase));
                    phase += juce::MathConstants<double>::twoPi * 200.0 / 48000.0;
                    block.setSample (0, i, v);
                    block.setSample (1, i, v);
                }
                processor->processBlock (block, midi);
                std::this_thread::sleep_for (std::chrono::microseconds (10667));
            }
        });
    }

    void TearDown() override
    {
        stopAudio = true;
        if (audio.joinable())
            audio.join();
        plot.reset();
        GpuFixture::TearDown();
        processor->stopAnalysers();
    }

    juce::Image freshFrame (int passes = 2)
    {
        const auto start = manager->getPassTimes().size();
        EXPECT_TRUE (gputest::pumpUntil ([&] { return manager->getPassTimes().size() >= start + (size_t) passes; }));
        return readBack();
    }
};

TEST_F (PlotRenderFixture, GainReductionHangsFromTheZeroDbLine)
{
    openPlot (4, 24 + 206, plot_test::oneDbPerPixelHeight);  // display 206 x 114: one pixel per dB
    auto& display = *plot->comp;
    ASSERT_EQ (display.getPlotArea().getHeight(), 108);
    const auto z = (int) display.zeroDbY;
    ASSERT_EQ (z, 15);

    processor->normalEngine->gainReduction = -20.0f;
    auto frame = freshFrame (20);

    // Columns of the newest samples, in the window's coordinates (the display starts at x = 24).
    const auto x = 24 + display.getPlotArea().getX() + 8;
    const auto redness = [&] (int y) { auto c = frame.getPixelAt (x, y); return c.getRed() - c.getGreen(); };

    int reddest = 0, reddestRow = -1;
    for (int y = z; y < z + 40; ++y)
        if (redness (y) > reddest)
        {
            reddest = redness (y);
            reddestRow = y;
        }

    EXPECT_NEAR (reddestRow, z + 20, 1);        // the stroke at -20 dB
    // The display's background (0xff0e1621) is 8 steps less red than green.
    EXPECT_GT (redness (z + 12), 0);            // the fill between the line and the curve
    EXPECT_EQ (redness (z - 3), -8);            // nothing above 0 dB
    EXPECT_EQ (redness (z + 30), -8);           // nor below the curve

    // Hidden (bit 2 clear) the curve is not drawn and takes no samples.
    plot->showPlots = 0;
    const auto sampled = plot->grTimeline->lastUpdateMs;
    frame = freshFrame (4);
    EXPECT_EQ (plot->grTimeline->lastUpdateMs, sampled);
    EXPECT_EQ (redness (z + 20), -8);
}

TEST_F (PlotRenderFixture, StillPlotDrawsNothingAndAMovingCurveDrawsEveryFrame)
{
    // Wide enough that a step takes four seconds to cross the plot.
    openPlot (7, 24 + 1006, plot_test::oneDbPerPixelHeight);  // levels and gain reduction
    manager->drawOnlyChanges = true;

    EXPECT_TRUE (drawsNothingFor ([] {})) << "no signal: every curve holds one value";
    gputest::ProbeManager::Frame step {};
    ASSERT_TRUE (drawsWithinOneFramePeriod ([&] { processor->normalEngine->gainReduction = -12.0f; }, &step));

    // While the step scrolls across the area, every frame period draws. The step moves with the
    // clock, so the periods that count are those the render loop asked for before the step can
    // have crossed the area, timed from the frame that first drew it. How many of the next ten
    // fall in that time is up to how soon the message thread hands each frame its lock; with
    // four seconds, at least the first three of them do.
    const auto crossedMs = step.startMs + 1000.0 * plot->comp->getPlotArea().getWidth() / cmn::SpectrumComp::timelinePixelsPerSecond;
    const auto whileCrossing = [&] (const gputest::ProbeManager::Ask& ask) { return ask.answeredMs < crossedMs; };
    EXPECT_TRUE (drawsAtEveryPeriod (step.period + 1, step.period + 10, whileCrossing));

    const auto asks = manager->getAsks();
    EXPECT_GE (std::count_if (asks.begin(), asks.end(), [&] (const auto& ask)
    {
        return ask.period > step.period && ask.period <= step.period + 10 && whileCrossing (ask);
    }), 3) << "periods asked while the step crossed the plot";

    EXPECT_TRUE (drawsWithinOneFramePeriod ([&] { plot->showPlots = 3; })) << "the curve hidden";
}

TEST_F (PlotRenderFixture, DestroyedWhileTheRenderThreadDraws)
{
    openPlot (15, 400, 200);
    startSignal();
    const auto before = plot->grTimeline->lastUpdateMs;
    ASSERT_TRUE (gputest::pumpUntil ([&] { return plot->grTimeline->lastUpdateMs > before; }));

    // The display fills its area with its background (here in its margin above the plot, where
    // no curve reaches); once it is gone the renderer only clears the frame there (to dark grey),
    // and passes go on.
    const juce::Point<int> inside (24 + 150, 1);
    const auto cleared = juce::Colours::darkgrey.getARGB();
    EXPECT_NE (freshFrame (3).getPixelAt (inside.x, inside.y).getARGB(), cleared);

    plot.reset();
    EXPECT_EQ (freshFrame (4).getPixelAt (inside.x, inside.y).getARGB(), cleared);
}

TEST_F (PlotRenderFixture, PictureOfThePlotWithARunningSignal)
{
    openPlot (15, 720, 300);
    plot->comp->setBackground (juce::Colour (0xff141009));  // as the main panel sets it
    sorvane_test::setPlain (*processor, "threshold", -24.0f);
    sorvane_test::setPlain (*processor, "ratio", 4.0f);
    plot->handleUpdateNowIfNeeded();
    startSignal();

    // Three seconds of curves.
    const auto start = juce::Time::getMillisecondCounter();
    gputest::pumpUntil ([&] { return juce::Time::getMillisecondCounter() - start > 3000; }, 4000);

    // The level curves are there: input and output colours appear in the plot. The levels come
    // from the audio thread through the analysers, each on its own schedule, so the picture is
    // taken again until they show (or the fixture's wait gives up).
    juce::Image picture;
    int inputPixels = 0, outputPixels = 0;
    const auto takePicture = [&]
    {
        const auto gpu = freshFrame();
        if (! gpu.isValid())
            return false;
        const auto painted = top->createComponentSnapshot (top->getLocalBounds(), true, 1.0f);

        picture = juce::Image (juce::Image::ARGB, gpu.getWidth(), gpu.getHeight(), true);
        {
            juce::Graphics g (picture);
            g.drawImageAt (gpu, 0, 0);
            g.drawImageAt (painted, 0, 0);
        }

        inputPixels = outputPixels = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 30; x < picture.getWidth(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                inputPixels += (c.getBlue() > c.getRed() + 25) ? 1 : 0;
                outputPixels += (c.getRed() > c.getBlue() + 25 && c.getGreen() > c.getBlue() + 25) ? 1 : 0;
            }
        return inputPixels > 500 && outputPixels > 500;
    };
    gputest::pumpUntil (takePicture);
    ASSERT_TRUE (picture.isValid());
    EXPECT_GT (inputPixels, 500);
    EXPECT_GT (outputPixels, 500);

    EXPECT_TRUE (sorvane_test::keepScreenshot (picture, "transfer-curve-plot.png"));
}
} // namespace
