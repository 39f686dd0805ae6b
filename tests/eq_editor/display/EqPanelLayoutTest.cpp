/*
 * Checks how the EQ panel is laid out at 776 by 279: the order of its eight child layers, the
 * bounds of the scale strip and of the layers above it, the 14-pixel top and bottom insets, and
 * which layers are opaque or take clicks. It also checks where the frequency grid lines fall on a
 * log axis from 10 Hz to 22 kHz, and that the scale labels are centred on them. The last test
 * shows that the maximum_db view setting rescales the band curves but not the grid's level lines.
 * Each fixture test calls makePanel after setting up the model, so the layers are built from that
 * state.
 */
#include "eq_editor/DisplayMaps.h"
#include "eq_editor/FreqGridPositions.h"
#include "tests/eq_editor/support/EqDisplayTestSupport.h"

#include <gtest/gtest.h>

using namespace eqtest;


TEST_F(PanelFixture, LayerStackBoundsAndInsetsAt776By279)
{
    makePanel();
    // The strip grows with the font height: 14 gives 22 and 18 gives 28. When the panel is shorter
    // than that, as with a height of 10, the strip is cut down to the panel height.
    EXPECT_EQ(peq::ProEqPanel::stripHeight(14.0f, 279), 22);
    EXPECT_EQ(peq::ProEqPanel::stripHeight(18.0f, 279), 28);
    EXPECT_EQ(peq::ProEqPanel::stripHeight(14.0f, 10), 10);

    // Bottom to top: analyser, scale, grid, three band layers, summed responses, overlay.
    const juce::Component* expectedOrder[] { panel->getAnalyzer(), panel->getScale(), panel->getGrid(),
                                             panel->getBand(0), panel->getBand(1), panel->getBand(2),
                                             panel->getResponses(), panel->getOverlay() };
    ASSERT_EQ(panel->getNumChildComponents(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(panel->getChildComponent(i), expectedOrder[i]) << i;

    // The scale takes the bottom 22 rows, so it starts at 279 - 22 = 257. Every other layer shares
    // the 776 by 257 area above it.
    EXPECT_EQ(panel->getScale()->getBounds(), juce::Rectangle<int>(0, 257, 776, 22));
    const peq::Padding<float>* paddings[] { panel->getAnalyzer(), panel->getGrid(), panel->getBand(0),
                                            panel->getBand(2), panel->getResponses(), panel->getOverlay() };
    // Index 1 is the scale, so the loop skips it and checks only the layers that cover the area
    // above the strip.
    for (int i = 0; i < 8; ++i)
    {
        if (i != 1)
        {
            EXPECT_EQ(panel->getChildComponent(i)->getBounds(), juce::Rectangle<int>(0, 0, 776, 257)) << i;
        }
    }
    // Inside each 776 by 257 layer the drawing area is inset by 14 at top and bottom and not at
    // the sides, which leaves 257 - 2 * 14 = 229 rows.
    for (auto* p : paddings)
    {
        const auto inner = p->innerArea(776.0f, 257.0f);
        EXPECT_EQ(inner.left, 0.0f);
        EXPECT_EQ(inner.top, 14.0f);
        EXPECT_EQ(inner.width, 776.0f);
        EXPECT_EQ(inner.height, 229.0f);
    }

    EXPECT_TRUE(panel->getAnalyzer()->isOpaque());
    EXPECT_TRUE(panel->getScale()->isOpaque());
    EXPECT_FALSE(panel->getGrid()->isOpaque());
    // getInterceptsMouseClicks writes both flags. The analyser and band layers let every click
    // through. The grid refuses clicks itself but lets its children take them.
    bool self = true, children = true;
    panel->getAnalyzer()->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);
    panel->getBand(0)->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);
    panel->getGrid()->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}

TEST(PaddingTest, InsetsNeverPassTheFarEdge)
{
    peq::Padding<float> p;
    p.setPadding(14.0f, 14.0f, 5.0f, 5.0f);
    struct Case
    {
        float w, h, l, t, iw, ih;
    };
    for (const auto& c : { Case { 100, 100, 5, 14, 90, 72 }, Case { 100, 20, 5, 14, 90, 0 }, Case { 100, 10, 5, 10, 90, 0 },
                           Case { 7, 0, 5, 0, 0, 0 }, Case { 0, 0, 0, 0, 0, 0 } })
    {
        const auto inner = p.innerArea(c.w, c.h);
        EXPECT_EQ(inner.left, c.l);
        EXPECT_EQ(inner.top, c.t);
        EXPECT_EQ(inner.width, c.iw);
        EXPECT_EQ(inner.height, c.ih);
    }
}

TEST(GridPositions, LabelPositionsAndEighteenMinorLines)
{
    const juce::StringArray labels { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };
    juce::Array<float> positions, minors;
    peq::computeFreqGridPositions({ 10.0, 22000.0 }, labels, positions, minors);
    // Each label sits at log(f / 10) / log(2200) of the width. For example, 20 Hz gives ln 2 / ln
    // 2200 = 0.6931 / 7.6963 ≈ 0.0901, and 20 kHz gives ln 2000 / ln 2200 ≈ 0.9876.
    const float expected[] { 0.0901f, 0.2091f, 0.2992f, 0.3892f, 0.5083f, 0.5984f, 0.6884f, 0.8075f, 0.8976f, 0.9876f };
    ASSERT_EQ(positions.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(positions[i], expected[i], 5e-5f) << labels[i];

    // In each of the three decades the multiples 2 to 9 give eight lines. The 2 and 5 multiples
    // (for example 20 and 50) already carry labels, so 6 lines per decade remain, and 3 × 6 = 18.
    ASSERT_EQ(minors.size(), 18);
    const int minorHz[] { 30, 40, 60, 70, 80, 90, 300, 400, 600, 700, 800, 900, 3000, 4000, 6000, 7000, 8000, 9000 };
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(minors[i], peq::display::frequencyFraction(minorHz[i]), 1e-5f) << minorHz[i];
}

TEST_F(PanelFixture, GridLinesAndScaleLabelsShareTheirX)
{
    makePanel();
    auto& grid = *panel->getGrid();
    const auto xs = grid.frequencyLineXs();
    // The 28 lines are the 10 labelled ones followed by the 18 minor ones. The first ten are in
    // label order, which lets the loop below compare them with the scale labels one for one. The
    // first line sits at 0.0901 × 776 ≈ 69.9.
    ASSERT_EQ(xs.size(), 28);
    EXPECT_NEAR(xs[0], 0.0901f * 776.0f, 0.05f);
    const auto ys = grid.levelLineYs();
    // Seven level lines run from the top inset at 14 down to 14 + 229 = 243, one every 229 / 6 ≈
    // 38.2 pixels.
    ASSERT_EQ(ys.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(ys[i], 14.0f + 229.0f * (float) i / 6.0f, 1e-3f);

    auto& scale = *panel->getScale();
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(scale.labelBox(i).getCentreX(), xs[i], 1e-3f) << i;
    EXPECT_FLOAT_EQ(scale.labelFont().getHeight(), 17.5f);
    const auto box = scale.labelBox(9); // "20k"
    // A label box is as wide as its text, rounded up to whole pixels, times 1.25.
    EXPECT_FLOAT_EQ(box.getWidth(), std::ceil(scale.labelFont().getStringWidthFloat("20k")) * 1.25f);
}

TEST_F(PanelFixture, MaximumDbRescalesTheCurvesWhileTheGridStays)
{
    // A band of +6 dB: at "30 dB" its peak lies a fifth of the way up, at "6 dB" on the top line.
    model.setView("maximum_db", 1.0f); // "12 dB" before the panel exists
    model.setBand(1, "gain", 6.0f);
    model.setBand(1, "powered", 1.0f);
    makePanel();
    auto& band = *panel->getBand(1);
    EXPECT_FLOAT_EQ(band.maximumDb.load(), 12.0f);
    EXPECT_FLOAT_EQ(panel->getResponses()->getMaximumDb(), 12.0f);

    const auto gridYs = panel->getGrid()->levelLineYs();
    // Band layers update asynchronously. The helper flushes the pending update, then reads the top
    // of the curve path, which is the peak of a positive band.
    const auto peakY = [&]
    {
        band.handleUpdateNowIfNeeded();
        return band.copyCurve().getBounds().getY();
    };
    // The centre line is at 14 + 114.5 = 128.5. +6 of 12 dB lifts the peak half of the
    // half-height, to 128.5 - 57.25 = 71.25. At 30 dB the lift is 0.2 of the half-height, giving
    // 105.6. At 6 dB the peak reaches the top line at 14.
    EXPECT_NEAR(peakY(), 14.0f + 229.0f / 2.0f - 0.5f * 229.0f / 2.0f, 0.3f);

    model.setView("maximum_db", 2.0f);
    EXPECT_NEAR(peakY(), 14.0f + 229.0f / 2.0f - 0.2f * 229.0f / 2.0f, 0.3f);
    model.setView("maximum_db", 0.0f);
    EXPECT_NEAR(peakY(), 14.0f, 0.3f);
    EXPECT_FLOAT_EQ(panel->getResponses()->getMaximumDb(), 6.0f);
    EXPECT_EQ(panel->getGrid()->levelLineYs(), gridYs);
}
