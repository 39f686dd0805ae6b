#include "eq_editor/DisplayMaps.h"
#include "engine/eq/BandResponse.h"
#include "tests/eq_editor/support/EqDisplayTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ThreadProbe.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>

using namespace eqtest;

namespace eq_layers_test
{
struct LayersFixture : PanelFixture
{
    peq::PrePostFFTAnalyzer<float>& analyser() { return model.controller.processor->inOutAnalyzer; }
};

std::vector<juce::Point<float>> pathPoints(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back({ it.x1, it.y1 });
    return points;
}

// The x of a curve's highest point (the smallest y).
float peakX(const juce::Path& path)
{
    auto points = pathPoints(path);
    return std::min_element(points.begin(), points.end(), [](auto a, auto b) { return a.y < b.y; })->x;
}

// "sum_calc" runs no pass of its own accord while this is alive: only the wake-ups bring passes.
struct LongPassInterval
{
    LongPassInterval() { peq::ResponcesPanel::passIntervalMs = 600000; }
    ~LongPassInterval() { peq::ResponcesPanel::passIntervalMs = 1000 / 25; }
};
} // namespace eq_layers_test
using namespace eq_layers_test;

TEST_F(LayersFixture, AnalyserLevelsMapZeroAndMinus72ToTheInsetLines)
{
    makePanel();
    analyser().inEnabled = true;
    analyser().outEnabled = false;
    analyser().sideEnabled = false;

    for (const float db : { 0.0f, -72.0f, -36.0f })
    {
        setSpectrum(analyser().inputChannel, [db](int) { return db; });
        RecordingCanvas canvas;
        panel->getAnalyzer()->drawSpectrumPath(canvas);
        EXPECT_FALSE(analyser().inputChannel.newData.load());

        const auto lines = canvas.named("lineTo");
        ASSERT_EQ(lines.size(), 401u); // 400 values and the bottom-right corner
        const float expectedY = 14.0f + (-db) * 229.0f / 72.0f;
        for (size_t k = 0; k < 400; k += 57)
        {
            EXPECT_NEAR(lines[k].args[1], expectedY, 1e-3f) << db << " " << k;
            EXPECT_NEAR(lines[k].args[0], 776.0f * (float) (2 * k) / 799.0f, 1e-3f);
        }
        const auto gradients = canvas.named("gradient");
        ASSERT_EQ(gradients.size(), 1u);
        EXPECT_EQ(gradients[0].colour, juce::Colour(0x1af7f6f4));
        EXPECT_EQ(gradients[0].colour2.getAlpha(), 0);
        EXPECT_NEAR(gradients[0].args[1], expectedY, 1e-3f);
    }

    // Background first, then the scissor of the spectra.
    RecordingCanvas canvas;
    panel->getAnalyzer()->drawSpectrumPath(canvas);
    ASSERT_GE(canvas.calls.size(), 5u);
    EXPECT_EQ(canvas.calls[1].name, "rect");
    EXPECT_EQ(canvas.calls[1].args, (std::vector<float> { 0.0f, 0.0f, 776.0f, 257.0f }));
    EXPECT_EQ(canvas.calls[2].colour, juce::Colour(0xff141009));
    const auto scissor = canvas.named("scissor");
    ASSERT_EQ(scissor.size(), 1u);
    EXPECT_NEAR(scissor[0].args[0], 1.4f, 1e-5f);
    EXPECT_NEAR(scissor[0].args[2], 776.0f - 2.8f, 1e-4f);
}

TEST_F(LayersFixture, OnlyTheOutputSpectrumDrawsAnOutline)
{
    makePanel();
    analyser().inEnabled = false;
    analyser().outEnabled = true;
    analyser().sideEnabled = false;
    setSpectrum(analyser().outputChannel, [](int k) { return -20.0f - (float) k * 0.1f; });
    RecordingCanvas canvas;
    panel->getAnalyzer()->drawSpectrumPath(canvas);
    EXPECT_EQ(canvas.named("stroke").size(), 1u);
    ASSERT_EQ(canvas.named("strokeColour").size(), 1u);
    EXPECT_EQ(canvas.named("strokeColour")[0].colour, juce::Colour(0x80f7f6f4));
    EXPECT_FLOAT_EQ(canvas.named("strokeWidth")[0].args[0], 1.4f);
    const auto gradient = canvas.named("gradient");
    ASSERT_EQ(gradient.size(), 1u);
    EXPECT_NEAR(gradient[0].args[3], 257.0f, 1e-4f); // faded to the bottom of the layer

    // The side spectrum in its own colour; a spectrum without new data is drawn from its kept path.
    analyser().sideEnabled = true;
    setSpectrum(analyser().sideChannel, [](int) { return -30.0f; });
    RecordingCanvas again;
    panel->getAnalyzer()->drawSpectrumPath(again);
    const auto gradients = again.named("gradient");
    ASSERT_EQ(gradients.size(), 2u);
    EXPECT_EQ(gradients[1].colour, juce::Colour(0x1afc12c5));
}

TEST_F(LayersFixture, NoAnalyserGeometryWithoutAnInnerArea)
{
    // 40 px: the strip takes 22, the remaining 18 are less than the two 14 px insets.
    makePanel(776, 40);
    analyser().inEnabled = true;
    setSpectrum(analyser().inputChannel, [](int) { return -10.0f; });
    RecordingCanvas canvas;
    panel->getAnalyzer()->drawSpectrumPath(canvas);
    panel->getAnalyzer()->drawAnalyzerCurves(canvas);
    EXPECT_TRUE(canvas.calls.empty());

    panel->setBounds(0, 0, 776, 0);
    panel->getAnalyzer()->drawSpectrumPath(canvas);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST(ConflictBars, AlphaTable)
{
    struct Case
    {
        float value, scale;
        int alpha;
    };
    for (const auto& c : { Case { 0.5f, 1.0f, 128 }, Case { 0.75f, 1.0f, 191 }, Case { 1.0f, 1.0f, 191 },
                           Case { 0.2f, 6.0f, 191 }, Case { 0.3f, 2.0f, 153 }, Case { 0.009f, 6.0f, 0 },
                           Case { 0.01f, 1.0f, 3 } })
        EXPECT_EQ((int) peq::FftAnalyzerPanel::conflictBarAlpha(c.value, c.scale), c.alpha) << c.value << " " << c.scale;
}

TEST_F(LayersFixture, ConflictBarsNeedAnActiveBandAndSkipQuietBins)
{
    makePanel();
    auto& conflict = model.controller.processor->conflictAnalyzer;
    {
        const juce::ScopedLock sl(conflict.conflictLock);
        for (int i = 0; i < 100; ++i)
            conflict.conflictCurve[(size_t) i] = i % 2 == 0 ? 0.5f : 0.0f;
    }
    conflict.conflictOn = true;
    conflict.newData = true;

    RecordingCanvas none; // every starting band is switched off
    panel->getAnalyzer()->drawAnalyzerCurves(none);
    EXPECT_TRUE(none.calls.empty());

    model.setBand(0, "powered", 1.0f);
    RecordingCanvas canvas;
    panel->getAnalyzer()->drawAnalyzerCurves(canvas);
    const auto rects = canvas.named("rect");
    ASSERT_EQ(rects.size(), 50u);
    EXPECT_NEAR(rects[1].args[0], 2.0f * 7.76f, 1e-3f);
    EXPECT_NEAR(rects[1].args[2], 7.76f, 1e-3f);
    EXPECT_EQ(rects[1].args[3], 257.0f); // the full height, insets included
    EXPECT_EQ(canvas.named("fillColour")[0].colour, juce::Colour(0x80ff0000));
    EXPECT_FALSE(conflict.newData.load());
    conflict.conflictOn = false;
}

TEST_F(LayersFixture, BandCurveStates)
{
    makePanel();
    auto& band = *panel->getBand(1);
    struct Case
    {
        bool powered;
        int selectedBand;
        float highlightedBand;
        float thickness;
        int fillAlpha;
        float layerAlpha;
    };
    const Case cases[] { { true, 0, -1.0f, 1.05f, 0, 1.0f },  { true, 1, -1.0f, 2.1f, 32, 1.0f },
                         { true, 1, 1.0f, 2.1f, 64, 1.0f },   { true, 0, 1.0f, 1.05f, 32, 1.0f },
                         { false, 1, 1.0f, 2.1f, 0, 0.25f } };
    for (const auto& c : cases)
    {
        model.setBand(1, "powered", c.powered ? 1.0f : 0.0f);
        model.setView("selected_band_idx", (float) c.selectedBand);
        model.setView("highlighted_band_idx", c.highlightedBand);
        band.handleUpdateNowIfNeeded();
        EXPECT_NEAR(band.curveThickness(), c.thickness, 1e-5f) << c.selectedBand << c.highlightedBand;
        EXPECT_EQ(band.fillColour().getAlpha(), c.fillAlpha) << c.selectedBand << c.highlightedBand;
        EXPECT_NEAR(band.getAlpha(), c.layerAlpha, 0.005f); // stored as a byte
        EXPECT_EQ(band.isVisible(), true);
    }

    model.setBand(1, "used", 0.0f);
    band.handleUpdateNowIfNeeded();
    EXPECT_FALSE(band.isVisible());
}

TEST_F(LayersFixture, FillsCloseToTheirBaseLinesAndMarkersSpanTheirLevels)
{
    makePanel();
    model.setView("selected_band_idx", 2.0f); // the low pass
    auto& lowPass = *panel->getBand(2);
    lowPass.handleUpdateNowIfNeeded();
    auto points = pathPoints(lowPass.copyFill());
    ASSERT_GT(points.size(), 3u);
    EXPECT_EQ(points[points.size() - 2], juce::Point<float>(776.0f, 257.0f)); // closed along the bottom edge
    EXPECT_EQ(points.back(), juce::Point<float>(0.0f, 257.0f));

    model.setBand(1, "gain", 12.0f);
    model.setView("selected_band_idx", 1.0f); // the peak
    auto& peak = *panel->getBand(1);
    peak.handleUpdateNowIfNeeded();
    points = pathPoints(peak.copyFill());
    ASSERT_GT(points.size(), 3u);
    EXPECT_EQ(points.back(), juce::Point<float>(0.0f, 257.0f / 2.0f)); // closed along the 0 dB line
    EXPECT_NEAR(peak.copyFill().getBounds().getBottom(), 257.0f / 2.0f, 1e-3f);

    juce::Line<float> marker;
    ASSERT_TRUE(peak.markerLine(marker));
    EXPECT_NEAR(marker.getStartX(), peq::display::xForFrequency(700.0, 0.0f, 776.0f), 1e-3f);
    const float y12 = peq::display::yForGain(12.0f, 14.0f, 229.0f, 30.0f);
    EXPECT_NEAR(marker.getStartY(), y12, 0.05f); // the response at the centre is the gain
    EXPECT_NEAR(marker.getEndY(), y12, 1e-3f);

    ASSERT_TRUE(lowPass.markerLine(marker));
    EXPECT_NEAR(marker.getEndY(), peq::display::yForGain(0.0f, 14.0f, 229.0f, 30.0f), 1e-3f);
}

TEST_F(LayersFixture, SummedCurveIsTheSumOfTheBandLevels)
{
    makePanel();
    auto& sums = *panel->getResponses();
    ASSERT_TRUE(sums.stopThread(30000)); // the passes below are the test's alone

    model.setBand(0, "powered", 1.0f);
    model.setBand(1, "gain", 9.0f);
    model.setBand(1, "powered", 1.0f);
    ASSERT_TRUE(sums.runPass());
    EXPECT_FALSE(sums.runPass()); // nothing changed: the curves stay

    auto& bands = model.controller.processor->bands;
    const auto points = pathPoints(sums.copyFrontCurve(0));
    ASSERT_GT(points.size(), 20u);
    EXPECT_EQ(points.front().x, 0.0f);
    EXPECT_EQ(points.back().x, 776.0f);
    for (const auto& p : points)
    {
        const int i = juce::roundToInt(p.x * 799.0f / 776.0f);
        const float sum = bands[0].audioFilter.response[(size_t) i] + bands[1].audioFilter.response[(size_t) i];
        EXPECT_NEAR(p.y, peq::display::yForGain(sum, 14.0f, 229.0f, 30.0f), 1e-3f) << i;
    }
    for (int r = 1; r < 5; ++r)
        EXPECT_TRUE(sums.copyFrontCurve(r).isEmpty());

    // Switching every band off removes the curve at the next pass.
    model.setBand(0, "powered", 0.0f);
    model.setBand(1, "powered", 0.0f);
    EXPECT_TRUE(sums.runPass());
    EXPECT_TRUE(sums.copyFrontCurve(0).isEmpty());
}

TEST_F(LayersFixture, AFrequencyChangeIsDrawnByThePassItWakes)
{
    // Band 1 (a peak) sums into the first routing, bands 0 and 2 into the second, which is summed
    // after the first: a pass held at band 0 or band 2 has read band 1 already. Holding the two
    // in turn lets one pass go on and holds the next.
    const LongPassInterval longInterval;
    auto& eq = *model.controller.processor;
    eq.routing[0].store(1);
    eq.routing[2].store(1);
    makePanel();
    for (int band = 0; band < 3; ++band)
        model.setBand(band, "powered", 1.0f);
    model.setBand(1, "gain", 9.0f); // wakes "sum_calc"
    auto& sums = *panel->getResponses();
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! sums.copyFrontCurve(0).isEmpty() && ! sums.copyFrontCurve(1).isEmpty(); }));
    const float expectedX = peq::display::xForFrequency(5000.0, 0.0f, 776.0f);
    ASSERT_GT(std::abs(peakX(sums.copyFrontCurve(0)) - expectedX), 100.0f);

    auto& bandZero = eq.bands[0].audioFilter.responseLock;
    auto& bandTwo = eq.bands[2].audioFilter.responseLock;
    auto& bandOneDesign = eq.bands[1].displayFilter.designLock;
    std::future<void> change; // declared before the holds: a failed check releases them first
    auto holdBandZero = std::make_unique<juce::ScopedReadLock>(bandZero);
    sums.resized(); // wakes "sum_calc"
    ASSERT_TRUE(waitUntil([&] { return sorvane_test::aWriterWaitsOn(bandZero); })) << "no pass reached band 0";
    const int firstPass = sums.getPassCount();

    // The change is held between the tree's notification and the redesign of band 1's filters
    // (the display filter comes first). Whatever woke the thread so far, one more pass is due.
    auto holdDesign = std::make_unique<juce::ScopedReadLock>(bandOneDesign);
    change = std::async(std::launch::async, [&] { model.setBand(1, "freq", 5000.0f); });
    ASSERT_TRUE(waitUntil([&] { return sorvane_test::aWriterWaitsOn(bandOneDesign); })) << "the change did not reach the filters";
    sums.resized();

    // The held pass goes on to band 2 and ends; the pass due after it reads band 1 before the
    // redesign and is held at band 0. Nothing is due after that one.
    auto holdBandTwo = std::make_unique<juce::ScopedReadLock>(bandTwo);
    holdBandZero.reset();
    ASSERT_TRUE(waitUntil([&] { return sorvane_test::aWriterWaitsOn(bandTwo); }));
    holdBandZero = std::make_unique<juce::ScopedReadLock>(bandZero);
    holdBandTwo.reset();
    ASSERT_TRUE(waitUntil([&] { return sums.getPassCount() > firstPass && sorvane_test::aWriterWaitsOn(bandZero); }));

    // The change reaches the filters, then the held pass ends: only a wake-up that comes after
    // the redesign brings the pass that draws the new curve.
    holdDesign.reset();
    change.get();
    holdBandZero.reset();
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return std::abs(peakX(sums.copyFrontCurve(0)) - expectedX) < 2.0f; }))
        << "the pass woken by the change drew the old curve";
}

TEST_F(LayersFixture, APassStoppedHalfWayLeavesItsCurvesToTheNextPass)
{
    // Band 1 (a peak) sums into the first routing, band 0 into the second. The test holds band 0's
    // response, so a pass stops there with the first routing's points already computed.
    const LongPassInterval longInterval;
    auto& eq = *model.controller.processor;
    eq.routing[0].store(1);
    makePanel();
    model.setBand(0, "powered", 1.0f);
    model.setBand(1, "powered", 1.0f);
    model.setBand(1, "gain", 9.0f);
    auto& sums = *panel->getResponses();
    // Once the front curve shows the last change, the gain, any pass still due reads the same
    // bands and draws the same curves.
    const float gainY = peq::display::yForGain(9.0f, 14.0f, 229.0f, 30.0f);
    ASSERT_TRUE(sorvane_test::pumpUntil([&] {
        return ! sums.copyFrontCurve(1).isEmpty() && std::abs(sums.copyFrontCurve(0).getBounds().getY() - gainY) < 0.5f;
    }));
    const float oldX = peakX(sums.copyFrontCurve(0));
    const float expectedX = peq::display::xForFrequency(5000.0, 0.0f, 776.0f);
    ASSERT_GT(std::abs(oldX - expectedX), 100.0f);

    {
        auto& held = eq.bands[0].audioFilter.responseLock;
        const juce::ScopedReadLock hold(held);
        // Moved on the filter itself, so that only the wake-up below brings a pass.
        eq.bands[1].audioFilter.setFrequency(5000.0f);
        ASSERT_TRUE(eq.bands[2].off.load());
        model.setBand(2, "gain", 3.0f); // wakes "sum_calc"; the band is off and adds nothing

        ASSERT_TRUE(waitUntil([&] { return sorvane_test::aWriterWaitsOn(held); })) << "no pass reached band 0";
        EXPECT_FALSE(sums.stopThread(0)); // asked to stop; it stops as soon as the lock lets it go on
    }
    ASSERT_TRUE(sums.stopThread(30000));
    EXPECT_NEAR(peakX(sums.copyFrontCurve(0)), oldX, 2.0f) << "the stopped pass published nothing";

    sums.runPass();
    EXPECT_NEAR(peakX(sums.copyFrontCurve(0)), expectedX, 2.0f) << "the next pass left the old curve in front";
}

TEST_F(LayersFixture, SpectraFallingOutOfSightBelowTheLayerNeedNoFrame)
{
    makePanel();
    auto& layer = *panel->getAnalyzer();
    analyser().inEnabled = true;
    analyser().outEnabled = true;
    analyser().sideEnabled = false;

    // Out of sight: every point, with the outline's stroke and fringe, under the bottom edge.
    const float hidden = layer.hiddenBelowDb();
    setSpectrum(analyser().outputChannel, [hidden](int) { return hidden - 0.01f; });
    RecordingCanvas canvas;
    layer.drawSpectrumPath(canvas);
    const auto lines = canvas.named("lineTo");
    ASSERT_GE(lines.size(), 400u);
    for (size_t k = 0; k < 400; ++k)
        ASSERT_GE(lines[k].args[1], 257.0f + 0.1f * 14.0f + 2.0f - 1e-3f) << k;

    struct Case
    {
        const char* label;
        std::function<float(int)> next;
        bool needsFrame;
    };
    const Case cases[] {
        { "a silent spectrum still falling, wholly out of sight", [hidden](int k) { return hidden - 20.0f - (float) k; }, false },
        { "the same values", [](int) { return -144.0f; }, false },
        { "one point reaching the bottom edge", [hidden](int k) { return k == 200 ? hidden + 0.5f : -144.0f; }, true },
        { "a spectrum in the display", [](int) { return -36.0f; }, true },
    };
    for (const auto& c : cases)
    {
        for (auto* channel : { &analyser().inputChannel, &analyser().outputChannel })
            setSpectrum(*channel, [](int) { return -144.0f; });
        layer.drawSpectrumPath(canvas);
        ASSERT_FALSE(layer.needsFrame()) << c.label;

        setSpectrum(analyser().inputChannel, c.next);
        EXPECT_EQ(layer.needsFrame(), c.needsFrame) << c.label << ", input";
        setSpectrum(analyser().inputChannel, [](int) { return -144.0f; });
        layer.drawSpectrumPath(canvas);
        setSpectrum(analyser().outputChannel, c.next);
        EXPECT_EQ(layer.needsFrame(), c.needsFrame) << c.label << ", output";
    }
}
