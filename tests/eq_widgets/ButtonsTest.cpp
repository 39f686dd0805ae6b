/*
 * Tests two button widgets by drawing them into snapshots and reading pixels. PathButton places a
 * stream-encoded path icon in a centred square and colours it by toggle and enabled state.
 * SwitchButton splits its width into two halves, shows the selected half pressed and draws the
 * selected caption larger.
 */
#include "eq_widgets/PathButton.h"
#include "eq_widgets/SwitchButton.h"
#include "tests/eq_widgets/WidgetTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
// Serialises a 10 x 10 rectangle with writePathToStream, giving bytes that setPathData can load as
// an icon that fills its whole icon area.
juce::MemoryBlock squareIconData()
{
    juce::Path square;
    square.addRectangle(0.0f, 0.0f, 10.0f, 10.0f);
    juce::MemoryOutputStream out;
    square.writePathToStream(out);
    return out.getMemoryBlock();
}
} // namespace

TEST(PathButton, IconPlacementInTheCentredSquare)
{
    auto style = productStyle();
    auto button = peq::makePathButton("audition", *style);
    EXPECT_EQ(button->getName(), "audition");
    button->setBounds(0, 0, 40, 20);
    // The square's side is the shorter edge, centred on the longer one: for 40 x 20 the side is 20
    // and x = (40 - 20) / 2 = 10; for 20 x 50 it is y = (50 - 20) / 2 = 15.
    EXPECT_EQ(peq::PathButton::iconSquare(40.0f, 20.0f), juce::Rectangle<float>(10.0f, 0.0f, 20.0f, 20.0f));
    // The icon area is the square inset by 3 px on each side: 10 + 3 = 13, 0 + 3 = 3, 20 - 6 = 14.
    EXPECT_EQ(button->iconArea(), juce::Rectangle<float>(13.0f, 3.0f, 14.0f, 14.0f));
    EXPECT_EQ(peq::PathButton::iconSquare(20.0f, 50.0f), juce::Rectangle<float>(0.0f, 15.0f, 20.0f, 20.0f));

    // The square icon fills exactly the icon area, in the icon colour at rest.
    const auto data = squareIconData();
    button->setPathData(data.getData(), data.getSize(), juce::Colour(0xffff0000));
    const auto image = snapshot(*button);
    EXPECT_EQ(image.getPixelAt(20, 10), juce::Colour(0xffff0000));
    EXPECT_EQ(image.getPixelAt(13, 10), juce::Colour(0xffff0000));
    // Columns 12 and 27 lie just outside the area, which spans x = 13 up to but not including 27.
    EXPECT_NE(image.getPixelAt(12, 10), juce::Colour(0xffff0000));
    EXPECT_NE(image.getPixelAt(27, 10), juce::Colour(0xffff0000));
}

TEST(PathButton, EmptyIconDrawsOnlyTheBody)
{
    auto style = productStyle();
    auto button = peq::makePathButton("b", *style);
    button->setBounds(0, 0, 40, 20);
    // A null pointer with size zero is accepted and leaves the icon empty.
    button->setPathData(nullptr, 0, juce::Colour(0xffff0000));
    EXPECT_TRUE(button->getIcon().isEmpty());
    const auto image = snapshot(*button);
    const auto centre = image.getPixelAt(20, 10);
    EXPECT_EQ(centre.getRed(), centre.getBlue()); // grey body, no icon
}

TEST(PathButton, ToggledAndDisabledStates)
{
    auto style = productStyle();
    auto button = peq::makePathButton("b", *style);
    button->setBounds(0, 0, 40, 20);
    const auto data = squareIconData();
    button->setPathData(data.getData(), data.getSize(), juce::Colour(0xff808080));
    button->setOnColour(style->accent);

    button->setToggleState(true, juce::dontSendNotification);
    auto image = snapshot(*button);
    // When toggled on, the icon takes the colour set with setOnColour and not the colour passed
    // with the path data.
    EXPECT_EQ(image.getPixelAt(20, 10), style->accent);
    const auto body = image.getPixelAt(5, 10);
    // These bounds are the pressed fill's top and bottom colours, 0x29 and 0x1d, so any row of the
    // gradient passes.
    EXPECT_LE(body.getRed(), 0x29); // pressed body
    EXPECT_GE(body.getRed(), 0x1d);

    button->setToggleState(false, juce::dontSendNotification);
    button->setEnabled(false);
    image = snapshot(*button);
    const auto restBody = image.getPixelAt(20, 2).getRed(); // above the icon: raised body
    const auto icon = image.getPixelAt(20, 10).getRed();
    // Worked through with a body red of 0x4a: 74 + (247 - 74) * 64 / 255 = 74 + 43 = 117, with
    // integer division.
    const int expected = restBody + (0xf7 - restBody) * 0x40 / 255; // scheme text at alpha 0x40
    EXPECT_NEAR(icon, expected, 6);
}

TEST(SwitchButton, HalvesAndClicks)
{
    auto style = productStyle();
    peq::SwitchButton button(*style, { "Int", "Ext" });
    EXPECT_FALSE(button.isOpaque());
    // A width of 41 splits into two halves of 20.5 each, with no rounding to whole pixels.
    EXPECT_EQ(peq::SwitchButton::leftHalf(41.0f, 20.0f), juce::Rectangle<float>(0.0f, 0.0f, 20.5f, 20.0f));
    EXPECT_EQ(peq::SwitchButton::rightHalf(41.0f, 20.0f), juce::Rectangle<float>(20.5f, 0.0f, 20.5f, 20.0f));

    button.setBounds(0, 0, 120, 24);
    const auto darkerHalf = [&](const juce::Image& image)
    { return image.getPixelAt(5, 12).getRed() < image.getPixelAt(115, 12).getRed() ? 0 : 1; };
    EXPECT_EQ(darkerHalf(snapshot(button)), 0); // off: the left half is pressed

    button.triggerClick();
    // The toggle state is read only after pumping messages, so the click's effect is awaited
    // instead of being checked at once.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return button.getToggleState(); }));
    EXPECT_EQ(darkerHalf(snapshot(button)), 1);

    // The selected text is drawn larger and at full opacity: compare the text ink of the halves.
    const auto inkWidth = [](const juce::Image& image, int from, int to)
    {
        // The start values are swapped on purpose: if no pixel is bright, the result is from - to,
        // which is negative.
        int left = to, right = from;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y).getRed() > 0x90)
                {
                    left = juce::jmin(left, x);
                    right = juce::jmax(right, x);
                }
        return right - left;
    };
    // Both captions are the same word, so the only difference in ink width comes from the selected
    // half's larger text.
    peq::SwitchButton same(*style, { "Ext", "Ext" });
    same.setBounds(0, 0, 120, 24);
    same.setToggleState(true, juce::dontSendNotification);
    const auto image = snapshot(same);
    EXPECT_GT(inkWidth(image, 60, 120), inkWidth(image, 0, 60));

    peq::SwitchButton single(*style, { "On" });
    single.setBounds(0, 0, 120, 24);
    const auto one = snapshot(single);
    EXPECT_GT(inkWidth(one, 0, 60), 0);
    // With no ink, inkWidth returns 60 - 120 = -60 by its starting values, which shows that a
    // single text draws nothing on the right.
    EXPECT_EQ(inkWidth(one, 60, 120), 60 - 120); // nothing in the right half
}
