/*
 * Tests the style record built from UIBase: scheme and band colours, BoxStyle values chosen by
 * pressed and highlighted state, the text colour rule, and drawBox output. Sizes scale with the
 * base, so 0.84 px lines at base 14 become 3 px at base 50, which lets single pixels test each
 * outline band.
 */
#include "tests/eq_widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgettest;

TEST(StyleRecord, ProductSetUpUsesSchemeOneAtBase14)
{
    auto style = productStyle();
    EXPECT_EQ(style->getSchemeColour(0), juce::Colour(0xfff7f6f4));
    EXPECT_EQ(style->getSchemeColour(1), juce::Colour(0xff141009));
    EXPECT_EQ(style->contrast, juce::Colour(0xff818181));
    EXPECT_EQ(style->getBandColour(0), juce::Colour(0xff4bff32));
    // Band colours 0 and 16 are equal while 17 differs, so the table's first entry recurs at index
    // 16.
    EXPECT_EQ(style->getBandColour(16), juce::Colour(0xff4bff32));
    EXPECT_EQ(style->getBandColour(17), juce::Colour(0xff3091e3));
}

TEST(StyleRecord, BoxStylesByStateAtBase14)
{
    auto style = productStyle();
    struct Case
    {
        bool pressed, highlighted;
        juce::uint32 top, bottom;
    };
    // Pressed wins over highlighted. A highlighted box that is not pressed is 0x0a darker than one
    // at rest, at both top and bottom.
    for (const auto& c : { Case { false, false, 0xff4a4a4a, 0xff3a3a3a }, Case { false, true, 0xff404040, 0xff303030 },
                           Case { true, false, 0xff292929, 0xff1d1d1d }, Case { true, true, 0xff292929, 0xff1d1d1d } })
    {
        const auto box = peq::makeBoxStyle(*style, c.pressed, c.highlighted);
        EXPECT_EQ(box.fillTop, juce::Colour(c.top)) << c.pressed << c.highlighted;
        EXPECT_EQ(box.fillBottom, juce::Colour(c.bottom)) << c.pressed << c.highlighted;
        // The edges, line thickness, font height and text colours do not change with state.
        EXPECT_EQ(box.lightEdge, juce::Colour(0xff5c5c5c));
        EXPECT_EQ(box.darkEdge, juce::Colour(0xff1d1d1d));
        EXPECT_FLOAT_EQ(box.lineThickness, 0.84f);
        EXPECT_FLOAT_EQ(box.fontHeight, 14.0f);
        EXPECT_EQ(box.normalText, juce::Colour(0x80f7f6f4));
        EXPECT_EQ(box.hoverText, juce::Colour(0xbff7f6f4));
        EXPECT_EQ(box.onText, juce::Colour(0xfff7f6f4));
        EXPECT_EQ(box.disabledText, juce::Colour(0x40f7f6f4));
    }
}

TEST(StyleRecord, TextColourRule)
{
    auto style = productStyle();
    const auto box = peq::makeBoxStyle(*style, false, false);
    struct Case
    {
        bool enabled, on, highlighted;
        juce::Colour expected;
    };
    const auto on = juce::Colour(0xfff7f6f4);
    // Disabled wins over every other flag. When on and highlighted, the on colour is brightened by
    // 0.25; otherwise the colour is hover or normal.
    for (const auto& c : { Case { false, true, true, box.disabledText }, Case { false, false, false, box.disabledText },
                           Case { true, true, false, on }, Case { true, true, true, on.brighter(0.25f) },
                           Case { true, false, true, box.hoverText }, Case { true, false, false, box.normalText } })
        EXPECT_EQ(peq::textColourFor(box, c.enabled, c.on, c.highlighted), c.expected)
            << c.enabled << c.on << c.highlighted;
}

namespace
{
juce::Image drawnBox(const peq::UIBase& style, const peq::BoxStyle& box, juce::Rectangle<float> area, int w, int h)
{
    // Each box is drawn into a fresh, fully transparent image, so untouched pixels keep alpha 0.
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    peq::drawBox(style, g, area, box);
    return image;
}
} // namespace

TEST(StyleRecord, DrawBoxPlacesFillAndBothOutlinesFromTheAreaEdges)
{
    // At base 50 the outline is 3 px wide and the corners 7.5 px round: every band is visible.
    peq::UIBase style(1, 50.0f);
    auto box = peq::makeBoxStyle(style, false, false);
    box.fillBottom = box.fillTop; // solid
    // Running the check at left 0 and 60 shows that every band is measured from the area's edges
    // and not from the image origin.
    for (const float left : { 0.0f, 60.0f })
    {
        const auto image = drawnBox(style, box, { left, 0.0f, 100.0f, 40.0f }, 200, 40);
        const int cx = (int) left + 50;
        EXPECT_EQ(image.getPixelAt(cx, 1), juce::Colour(0xff1d1d1d)) << left;  // dark outline at the top
        // The light line lies 3 px below the dark outline, both at the top here and at the bottom
        // at rows 35 and 38.
        EXPECT_EQ(image.getPixelAt(cx, 4), juce::Colour(0xff5c5c5c)) << left;  // light line just inside
        EXPECT_EQ(image.getPixelAt(cx, 20), juce::Colour(0xff4a4a4a)) << left; // solid body
        EXPECT_EQ(image.getPixelAt(cx, 35), juce::Colour(0xff1d1d1d)) << left; // dark outline's bottom
        EXPECT_EQ(image.getPixelAt(cx, 38), juce::Colour(0xff5c5c5c)) << left; // light line below it
        EXPECT_EQ(image.getPixelAt((int) left, 0).getAlpha(), 0) << left;      // rounded corner
        EXPECT_EQ(image.getPixelAt((int) left + 1, 20), juce::Colour(0xff1d1d1d)) << left;
    }
}

TEST(StyleRecord, DrawBoxGradientTransparentEdgeAndEmptyArea)
{
    peq::UIBase style(1, 50.0f);
    auto box = peq::makeBoxStyle(style, true, false); // 0xff292929 to 0xff1d1d1d
    box.lightEdge = juce::Colours::transparentBlack;
    box.lineThickness = 0.0f;
    const auto image = drawnBox(style, box, { 0.0f, 0.0f, 100.0f, 100.0f }, 100, 100);
    const auto top = image.getPixelAt(50, 2), bottom = image.getPixelAt(50, 97);
    EXPECT_GT(top.getRed(), bottom.getRed()); // darker towards the bottom
    EXPECT_TRUE(near(top, juce::Colour(0xff292929), 2));
    EXPECT_TRUE(near(bottom, juce::Colour(0xff1d1d1d), 2));
    // The midpoint is the average of the two fills: (0x29 + 0x1d) / 2 = 0x23.
    EXPECT_TRUE(near(image.getPixelAt(50, 50), juce::Colour(0xff232323), 2)); // no outline at thickness 0

    auto outlined = peq::makeBoxStyle(style, false, false);
    outlined.fillBottom = outlined.fillTop;
    outlined.lightEdge = juce::Colours::transparentBlack;
    const auto onlyDark = drawnBox(style, outlined, { 0.0f, 0.0f, 100.0f, 40.0f }, 100, 40);
    // With the light edge transparent, the body colour shows where the light line would have been.
    EXPECT_EQ(onlyDark.getPixelAt(50, 4), juce::Colour(0xff4a4a4a)); // no light line
    EXPECT_EQ(onlyDark.getPixelAt(50, 1), juce::Colour(0xff1d1d1d));

    // An area of zero width draws nothing at all.
    const auto empty = drawnBox(style, outlined, { 10.0f, 0.0f, 0.0f, 40.0f }, 100, 40);
    EXPECT_EQ(maxAlpha(empty), 0);
}
