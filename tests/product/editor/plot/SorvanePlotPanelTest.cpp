#include "tests/product/editor/plot/PlotFixture.h"
#include "tests/product/editor/timeline/PathCompare.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using sorvane_test::setPlain;

struct PlotFixture : ::testing::Test
{
    juce::Component top;
    juce::Render3DManager renderer { top };
    std::unique_ptr<SorvaneProcessor> processor = plot_test::makePreparedProcessor();
    std::unique_ptr<SorvanePlotPanel> plot;

    void open (int mask = 15, int width = 24 + 6 + 300, int height = plot_test::oneDbPerPixelHeight)
    {
        plot = std::make_unique<SorvanePlotPanel> (spectrum_test::unusedEditor(), renderer, *processor, mask);
        plot->initPanel();
        plot->setSize (width, height);
        plot->handleUpdateNowIfNeeded();
    }

    void TearDown() override
    {
        plot.reset();
        processor->stopAnalysers();
    }

    cmn::SpectrumComp& display() { return *plot->comp; }

    // Paints the display (the overlay builds the transfer curve on the way) and returns it.
    juce::Image paintDisplay()
    {
        return display().createComponentSnapshot (display().getLocalBounds(), false, 1.0f);
    }

    void setParameter (const juce::String& id, float plain)
    {
        setPlain (*processor, id, plain);
        plot->handleUpdateNowIfNeeded();
    }
};

TEST (PlotLabel, ThresholdLabelTexts)
{
    struct Case { float t; const char* text; };
    for (auto c : { Case { -18.0f, "-18 dB" }, Case { 5.0f, "+5 dB" }, Case { 0.0f, "0 dB" },
                    Case { -17.5f, "-17.5 dB" }, Case { -60.0f, "-60 dB" }, Case { 0.3f, "+0.3 dB" } })
        EXPECT_EQ (SorvanePlotPanel::thresholdLabel (c.t), c.text) << c.t;
}

TEST_F (PlotFixture, SetsUpTheDisplayForLevelCurvesAndOverlays)
{
    open (15);
    EXPECT_TRUE (plot->isOpaque());
    EXPECT_TRUE (display().alwaysRender);
    EXPECT_FALSE (display().showLabels);
    EXPECT_FALSE (display().showFreqGrid);
    EXPECT_NE (display().paintOverlay, nullptr);
    EXPECT_NE (display().areaChanged, nullptr);
    EXPECT_NE (display().renderOverlay, nullptr);
    EXPECT_TRUE (plot->normalMode.load());
    EXPECT_EQ (plot->threshold.load(), -18.0f);

    // initPanel restyles the level curves.
    EXPECT_EQ (display().inputLevelStyle.strokeColour, 0xff3e82a6u);
    EXPECT_EQ (display().inputLevelStyle.fillColour, 0x403e82a6u);
    EXPECT_EQ (display().outputLevelStyle.strokeColour, 0xbfffcc02u);
    EXPECT_EQ (display().outputLevelStyle.fillColour, 0x40ffcc02u);
    EXPECT_FLOAT_EQ (display().outputLevelStyle.lineWidth, 0.75f);
    EXPECT_EQ (display().outputLevelStyle.flags, 10);

    // The gain-reduction timeline follows the display's area.
    ASSERT_NE (plot->grTimeline, nullptr);
    EXPECT_EQ (plot->grTimeline->getHistorySize(), display().getPlotArea().getWidth());
}

TEST_F (PlotFixture, ShowPlotsBitsSwitchTheLevelCurves)
{
    struct Case { int mask; int kept; bool input, output; };
    for (auto c : { Case { -1, 15, true, true }, Case { 0, 0, false, false }, Case { 5, 5, true, false },
                    Case { 2, 2, false, true }, Case { 0x13, 3, true, true } })
    {
        SCOPED_TRACE (c.mask);
        open (c.mask);
        EXPECT_EQ (plot->showPlots.load(), c.kept);
        EXPECT_EQ (display().showInputLevel.load(), c.input);
        EXPECT_EQ (display().showOutputLevel.load(), c.output);
    }

    // The main panel changes the mask and applies it.
    plot->showPlots = 1;
    plot->applyShowPlots();
    EXPECT_TRUE (display().showInputLevel.load());
    EXPECT_FALSE (display().showOutputLevel.load());
}

TEST_F (PlotFixture, TransferCurveOf121PointsAtOnePixelPerDb)
{
    open (15);
    const auto area = display().getPlotArea();
    ASSERT_EQ (area.getHeight(), 108);
    setParameter ("ratio", 1.0f);

    paintDisplay();
    const auto points = sorvane_test::polylinePoints (plot->curvePath);
    ASSERT_EQ (points.size(), SorvanePlotPanel::numCurvePoints);
    EXPECT_EQ (plot->curveArea, area);

    // 12 dB at the left edge down to -113 dB 125 px to the right; ratio 1 is the diagonal.
    EXPECT_FLOAT_EQ (points.getFirst().x, (float) area.getX());
    EXPECT_FLOAT_EQ (points.getLast().x, (float) area.getX() + 125.0f);
    for (const auto& pt : points)
        EXPECT_NEAR (pt.y - (float) area.getY(), pt.x - (float) area.getX(), 1e-3f);

    // A real ratio bends the curve above the threshold.
    setParameter ("ratio", 4.0f);
    EXPECT_TRUE (plot->curvePath.isEmpty());
    paintDisplay();
    const auto bent = sorvane_test::polylinePoints (plot->curvePath);
    ASSERT_EQ (bent.size(), SorvanePlotPanel::numCurvePoints);
    EXPECT_GT (bent.getFirst().y - (float) area.getY(), 10.0f);  // 12 dB in comes out well below 12 dB
    EXPECT_NEAR (bent.getLast().y - (float) area.getY(), 125.0f, 1e-3f);  // untouched far below the threshold
}

TEST_F (PlotFixture, EveryListenedParameterRebuildsTheCurve)
{
    open (15);
    struct Change { const char* id; float plain; };
    for (auto c : { Change { "threshold", -30.0f }, Change { "easy_power", 0.0f }, Change { "easy_vocal", 1.0f },
                    Change { "ratio", 8.0f }, Change { "knee", 12.0f }, Change { "knee_depth", 80.0f },
                    Change { "knee_slope", 10.0f }, Change { "knee_range", 20.0f } })
    {
        SCOPED_TRACE (c.id);
        paintDisplay();
        ASSERT_FALSE (plot->curvePath.isEmpty());
        setParameter (c.id, c.plain);
        EXPECT_TRUE (plot->curvePath.isEmpty());
    }

    // A parameter the plot does not draw leaves the curve alone.
    paintDisplay();
    setParameter ("attack", 50.0f);
    EXPECT_FALSE (plot->curvePath.isEmpty());

    // A layout change rebuilds it too.
    plot->setSize (plot->getWidth() + 10, plot->getHeight());
    EXPECT_TRUE (plot->curvePath.isEmpty());
    EXPECT_TRUE (plot->curveArea.isEmpty());
}

TEST_F (PlotFixture, TheCurveFollowsTheEngineWhenTheHostAutomatesOnItsOwnThread)
{
    open (15);
    sorvane_test::flushMessages();
    auto* ratio = processor->parameters.getParameter ("ratio");
    const auto automate = [&] (float plain)
    {
        std::thread host ([&] { ratio->setValueNotifyingHost (ratio->convertTo0to1 (plain)); });
        host.join();
    };

    // The host moves the ratio twice. The plot's update for the first move is still queued when
    // the second one comes, so it runs before the processor hands the second value to the
    // engine, and the display may be painted in between.
    automate (2.0f);
    processor->handleUpdateNowIfNeeded();
    automate (8.0f);
    plot->handleUpdateNowIfNeeded();
    paintDisplay();
    sorvane_test::flushMessages();
    EXPECT_EQ (processor->normalEngine->curve.ratio.load(), 8.0f);
    paintDisplay();

    const auto shown = plot->curvePath;
    plot->curvePath.clear();
    paintDisplay();
    ASSERT_TRUE (cmn::LevelMeterTimeline::hasSegments (shown));
    EXPECT_TRUE (shown == plot->curvePath) << "the curve drawn is the one of ratio 8";
}

TEST_F (PlotFixture, EasyModeDrawsNoMarksAndNoCurve)
{
    open (15);
    const auto plain = [&]
    {
        const juce::ScopedLock sl (display().callbackLock);
        auto overlay = std::move (display().paintOverlay);
        display().paintOverlay = nullptr;
        auto image = paintDisplay();
        display().paintOverlay = std::move (overlay);
        return image;
    }();

    const auto differs = [&] (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != plain.getPixelAt (x, y))
                    return true;
        return false;
    };

    EXPECT_TRUE (differs (paintDisplay()));
    setParameter ("easy_power", 1.0f);
    EXPECT_FALSE (plot->normalMode.load());
    EXPECT_FALSE (differs (paintDisplay()));
}

TEST_F (PlotFixture, ThresholdMarksMeetTheGridAtTheirLevel)
{
    open (15);
    setParameter ("threshold", -24.0f);  // a grid level of a 108 px plot
    const auto image = paintDisplay();
    const auto area = display().getPlotArea();

    float gridRow = -1;
    for (const auto& line : display().dbLines)
        if (line.dB == -24.0)
            gridRow = line.y;
    ASSERT_EQ (gridRow, 3.0f + 36.0f);

    // The horizontal dashed line (1.5 px, centred 0.75 px below the row) covers the grid row;
    // the vertical one stands at the column of the same level.
    const auto brightness = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness(); };
    EXPECT_GT (brightness (area.getX() + 2, (int) gridRow), 0.25f);
    EXPECT_LT (brightness (area.getX() + 2, (int) gridRow + 3), 0.1f);
    const auto column = area.getX() + (int) (gridRow - (float) area.getY());
    EXPECT_GT (brightness (column, area.getY() + 2), 0.25f);

    // The transfer curve crosses the 0 dB grid row at 0 dB in (12 px right of the area's left
    // edge) when the ratio is 1.
    setParameter ("ratio", 1.0f);
    paintDisplay();
    const auto points = sorvane_test::polylinePoints (plot->curvePath);
    EXPECT_FLOAT_EQ (points.getFirst().y, display().dbLines.getFirst().y);  // +12 dB row
    const auto zeroIn = (float) area.getX() + 12.0f;
    int crossings = 0;
    for (int i = 1; i < points.size(); ++i)
    {
        const auto a = points[i - 1], b = points[i];
        if (a.x <= zeroIn && b.x >= zeroIn)
        {
            ++crossings;
            EXPECT_NEAR (a.y + (b.y - a.y) * (zeroIn - a.x) / (b.x - a.x), display().zeroDbY, 1e-3f);
        }
    }
    EXPECT_EQ (crossings, 1);
}

TEST_F (PlotFixture, VerticalGridZeroDbLineAndThresholdLabel)
{
    // Plot area (3, 3, 300, 108): one pixel per dB, +12 dB in at x = 3, 0 dB in at x = 15.
    open (15);
    const auto area = display().getPlotArea();
    ASSERT_EQ (area, juce::Rectangle<int> (3, 3, 300, 108));
    display().addDbLine (3, -6.0, 0.5f);
    display().addDbLine (3, -3.0, 0.5f);

    for (const float t : { -30.0f, -50.0f })
    {
        SCOPED_TRACE (t);
        setParameter ("threshold", t);
        const auto image = paintDisplay();
        const auto red = [&] (int x, int y) { return image.getPixelAt (x, y).getRed(); };

        // A faint column at the input level of each even grid level, none at odd ones; row 53
        // (-38 dB out) is clear of the grid rows, the threshold and the curve.
        struct Column { int x; bool drawn; };
        for (const auto c : { Column { 21, true }, Column { 18, false }, Column { 39, true }, Column { 63, true },
                              Column { 87, true }, Column { 111, true }, Column { 41, false }, Column { 150, false } })
        {
            EXPECT_EQ (red (c.x, 53) > 0, c.drawn) << "column " << c.x;
            if (c.drawn)
            {
                EXPECT_LT (red (c.x, 53), 40) << "column " << c.x;
            }
        }

        // The 0 dB input line is dashed, 7.5 px on and 7.5 px off from the area's top; column 14
        // carries only the dashed line.
        for (const int y : { 7, 36, 51 })
            EXPECT_GT (red (14, y), 0) << "on at row " << y;
        for (const int y : { 29, 59 })
            EXPECT_EQ (red (14, y), 0) << "off at row " << y;

        // The threshold's label: its text's pixels (the only bright grey ones right of the
        // vertical threshold line in the lowest rows, between the grid rows of -72 and -96 dB) are
        // centred under the top of the 40 x 20 box 10 px right of that line.
        const auto tx = (float) area.getX() + 12.0f - t + 0.75f;
        juce::Rectangle<int> text;
        for (int y = area.getBottom() - 22; y < area.getBottom(); ++y)
            for (int x = (int) tx + 3; x < area.getRight(); ++x)
                if (red (x, y) > 50)
                    text = text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : text.getUnion ({ x, y, 1, 1 });
        ASSERT_FALSE (text.isEmpty());
        const auto width = juce::Font (14.0f).getStringWidthFloat (SorvanePlotPanel::thresholdLabel (t));
        EXPECT_NEAR ((float) text.getWidth(), width, 3.0f);
        EXPECT_NEAR ((float) text.getCentreX(), tx + 30.0f, 2.0f);
        EXPECT_GE (text.getY(), area.getBottom() - 20);
        EXPECT_LE (text.getY(), area.getBottom() - 20 + 6);
    }
}

TEST_F (PlotFixture, BitThreeClearLeavesOnlyTheHorizontalThresholdLine)
{
    open (7);
    setParameter ("threshold", -24.0f);
    const auto image = paintDisplay();
    const auto area = display().getPlotArea();
    const auto brightness = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness(); };

    EXPECT_GT (brightness (area.getX() + 2, 39), 0.25f);
    // No vertical threshold line, no curve: the column of -24 dB is dark away from the grid rows.
    EXPECT_LT (brightness (area.getX() + 36, area.getY() + 20), 0.1f);
    EXPECT_TRUE (plot->curvePath.isEmpty());
}

TEST_F (PlotFixture, GainReductionValueTable)
{
    open (15);
    // Switching engines resets the reduction of the one that stops, so each case sets both.
    const auto setReductions = [&]
    {
        processor->normalEngine->gainReduction = -6.0f;
        processor->easyEngine->gainReduction = -3.0f;
    };

    setReductions();
    EXPECT_EQ (plot->gainReductionValue(), -6.0f);

    setParameter ("easy_power", 1.0f);
    setReductions();
    EXPECT_EQ (plot->gainReductionValue(), -3.0f);
    setParameter ("easy_power", 0.0f);

    setParameter ("bypass", 1.0f);
    setReductions();
    EXPECT_EQ (plot->gainReductionValue(), 0.0f);
    setParameter ("bypass", 0.0f);
    setReductions();
    EXPECT_EQ (plot->gainReductionValue(), -6.0f);

    processor->releaseResources();
    processor->prepareToPlay (22050.0, 512);  // unsupported rate
    setReductions();
    EXPECT_EQ (plot->gainReductionValue(), 0.0f);

    auto fresh = std::make_unique<SorvaneProcessor>();  // never prepared
    fresh->normalEngine->gainReduction = -6.0f;
    SorvanePlotPanel unprepared (spectrum_test::unusedEditor(), renderer, *fresh, 15);
    EXPECT_EQ (unprepared.gainReductionValue(), 0.0f);
}

TEST_F (PlotFixture, NeitherReadingNorDrawingWaitsForTheAudioThreadsLock)
{
    open (15);
    processor->normalEngine->gainReduction = -9.0f;

    // Another thread holds the processor's lock, as the audio thread does for a whole block,
    // until this thread has sampled the reduction and painted the curve (or a minute passes).
    juce::WaitableEvent held, release;
    std::thread audio ([&]
    {
        const juce::ScopedLock lock (processor->processorLock);
        held.signal();
        release.wait (60000);
    });
    held.wait();

    const auto start = juce::Time::getMillisecondCounter();
    const auto value = plot->gainReductionValue();
    paintDisplay();
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    release.signal();
    audio.join();

    EXPECT_EQ (value, -9.0f);
    EXPECT_FALSE (plot->curvePath.isEmpty());
    EXPECT_LT (elapsed, 50000u);  // only a wait for the lock could take this long
}
} // namespace
