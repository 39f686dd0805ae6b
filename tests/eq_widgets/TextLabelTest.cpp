/*
 * Tests TextLabel and LinearSliderLabel. A TextLabel's look-and-feel scales the text alpha by its
 * textOpacity and by the enabled state. LinearSliderLabel builds left, centre and right labels
 * from one to three texts and lays each one over the whole strip.
 */
#include "eq_widgets/TextLabel.h"
#include "tests/eq_widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgettest;

TEST(TextLabel, TextAlphaByOpacityAndEnabledState)
{
    auto style = productStyle();
    peq::TextLabel label(*style, "Hz");
    auto& lf = label.getLabelLookAndFeel();
    struct Case
    {
        float opacity;
        bool enabled;
        int alpha;
    };
    // Alpha is the base alpha times the opacity: 0xbf * 0.75 = 143.25 gives 143 when enabled, and
    // 0x40 * 0.75 = 48 when disabled.
    for (const auto& c : { Case { 1.0f, true, 0xbf }, Case { 0.75f, true, 143 }, Case { 0.75f, false, 48 },
                           Case { 0.0f, true, 0 }, Case { 1.0f, false, 0x40 } })
    {
        lf.textOpacity = c.opacity;
        label.setEnabled(c.enabled);
        const auto colour = lf.textColour(label);
        EXPECT_EQ(colour.getAlpha(), c.alpha) << c.opacity << c.enabled;
        // Only the alpha changes; the RGB part stays the scheme's first colour.
        EXPECT_EQ(colour.withAlpha((juce::uint8) 0xff), juce::Colour(0xfff7f6f4));
    }

    lf.textScale = 1.0f;
    EXPECT_FLOAT_EQ(lf.fontHeight(), 14.0f);
    lf.textScale = 0.0f;
    // A text scale of zero still yields a 0.1 font height instead of zero.
    EXPECT_FLOAT_EQ(lf.fontHeight(), 0.1f);
}

TEST(TextLabel, InvisibleAtZeroOpacityAndTakesNoClicks)
{
    auto style = productStyle();
    juce::Component parent;
    parent.setBounds(0, 0, 80, 20);
    parent.setVisible(true);
    peq::TextLabel label(*style, "Text");
    parent.addAndMakeVisible(label);
    label.setBounds(parent.getLocalBounds());

    EXPECT_GT(maxAlpha(snapshot(label)), 0);
    label.getLabelLookAndFeel().textOpacity = 0.0f;
    EXPECT_EQ(maxAlpha(snapshot(label)), 0);
    // Hit testing at the label's centre returns the parent, because the label does not intercept
    // clicks.
    EXPECT_EQ(parent.getComponentAt(40, 10), &parent);
    EXPECT_EQ(label.getJustificationType(), juce::Justification(juce::Justification::centred));
}

TEST(LinearSliderLabel, LabelsByNumberOfTexts)
{
    auto style = productStyle();
    struct Case
    {
        juce::StringArray texts;
        bool left, centre, right;
    };
    // One text gives a centre label, two give left and right, three give all of them, and four
    // give none.
    const Case cases[] { { { "Mix" }, false, true, false },
                         { { "0%", "100%" }, true, false, true },
                         { { "L", "C", "R" }, true, true, true },
                         { { "a", "b", "c", "d" }, false, false, false } };
    for (const auto& c : cases)
    {
        peq::LinearSliderLabel strip(c.texts, *style);
        strip.setBounds(0, 0, 100, 16);
        EXPECT_EQ(strip.leftLabel != nullptr, c.left) << c.texts.size();
        EXPECT_EQ(strip.centreLabel != nullptr, c.centre) << c.texts.size();
        EXPECT_EQ(strip.rightLabel != nullptr, c.right) << c.texts.size();
        EXPECT_FALSE(strip.isOpaque());
        // These are juce Justification flags with verticallyCentred (32) added to left (1),
        // horizontallyCentred (4) or right (2).
        const std::pair<peq::TextLabel*, int> expected[] { { strip.leftLabel.get(), 33 },
                                                           { strip.centreLabel.get(), 36 },
                                                           { strip.rightLabel.get(), 34 } };
        for (const auto& [label, flags] : expected)
        {
            if (label == nullptr)
                continue;
            EXPECT_EQ(label->getJustificationType().getFlags(), flags);
            EXPECT_EQ(label->getBounds(), strip.getLocalBounds());
            EXPECT_FLOAT_EQ(label->getLabelLookAndFeel().textOpacity.load(), 0.75f);
        }
    }

    peq::LinearSliderLabel two({ "0%", "100%" }, *style);
    two.setBounds(0, 0, 100, 16);
    EXPECT_EQ(two.leftLabel->getText(), "0%");
    EXPECT_EQ(two.rightLabel->getText(), "100%");
    two.setBackground(juce::Colour(0xff141009));
    // Setting a background colour makes the strip opaque; by default it is not.
    EXPECT_TRUE(two.isOpaque());
}
