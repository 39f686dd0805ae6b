#include "eq_widgets/RegularCombobox.h"
#include "tests/eq_widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace regular_combobox_test
{
struct ComboFixture : ::testing::Test
{
    std::unique_ptr<peq::UIBase> style = productStyle();
    juce::Component parent;
    peq::RegularCombobox box { *style, nullptr, { "Stereo", "Mid", "Side" } };

    ComboFixture()
    {
        parent.setBounds(0, 0, 300, 100);
        parent.addAndMakeVisible(box);
        box.setBounds(0, 0, 200, 24);
        box.setSelectedId(1, juce::dontSendNotification);
    }

    juce::Label* textLabel()
    {
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                return label;
        return nullptr;
    }
};
} // namespace regular_combobox_test
using namespace regular_combobox_test;

TEST_F(ComboFixture, TextAndArrowGeometryFor200By24)
{
    auto* label = textLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(1, 1, 178, 22));
    EXPECT_EQ(label->getJustificationType(), juce::Justification(juce::Justification::centred));
    bool self = true, children = true;
    label->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);

    // The arrow fills the button right of the text, 2.4 px in from its sides and 8.4 px from
    // its top and bottom: a triangle with its top edge from (181.4, 8.4) to (197.6, 8.4) and its
    // tip at (189.5, 15.6).
    // The body's shading varies by a step or two from row to row.
    const auto image = box.createComponentSnapshot(box.getLocalBounds(), true, 1.0f);
    const auto arrow = image.getPixelAt(189, 11);
    const auto distance = [&](juce::Point<int> p) {
        const auto c = image.getPixelAt(p.x, p.y);
        return juce::jmax(std::abs(c.getRed() - arrow.getRed()), std::abs(c.getGreen() - arrow.getGreen()),
                          std::abs(c.getBlue() - arrow.getBlue()));
    };
    for (const auto inside : { juce::Point<int>(187, 10), juce::Point<int>(191, 10), juce::Point<int>(189, 13) })
        EXPECT_LE(distance(inside), 3) << inside.toString();
    for (const auto outside : { juce::Point<int>(182, 11), juce::Point<int>(197, 11), juce::Point<int>(189, 6),
                                juce::Point<int>(189, 17), juce::Point<int>(175, 11) })
        EXPECT_GT(distance(outside), 30) << outside.toString();
}

TEST_F(ComboFixture, ItemsMenuFontWheelAndMenuWidth)
{
    EXPECT_EQ(box.getNumItems(), 3);
    EXPECT_EQ(box.getItemId(0), 1);
    EXPECT_EQ(box.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    auto& lf = box.getComboLookAndFeel();
    EXPECT_FLOAT_EQ(lf.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_EQ(lf.getParentComponentForMenuOptions({}), &parent);

    int width = 0, height = 0;
    lf.getIdealPopupMenuItemSize("Mid", false, -1, width, height);
    EXPECT_GE(width, box.getWidth());

    juce::MouseWheelDetails wheel { 0.0f, -1.0f, false, false, false };
    box.mouseWheelMove(mouseEvent(box, { 50.0f, 12.0f }), wheel);
    EXPECT_EQ(box.getSelectedId(), 1);
}

TEST_F(ComboFixture, MenuRowsAndBodyColours)
{
    auto& lf = box.getComboLookAndFeel();
    const auto rowAlpha = [&](bool active, bool highlighted)
    {
        juce::Image image(juce::Image::ARGB, 200, 24, true);
        juce::Graphics g(image);
        lf.drawPopupMenuItem(g, { 0, 0, 200, 24 }, false, active, highlighted, false, false, "Side", "Ctrl+S", nullptr,
                             nullptr);
        return maxAlpha(image);
    };
    EXPECT_EQ(rowAlpha(false, false), 0x20); // inactive text at half of 0x40
    EXPECT_EQ(rowAlpha(true, false), 0x80);

    juce::Image background(juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g(background);
        lf.drawPopupMenuBackground(g, 10, 10);
    }
    EXPECT_EQ(background.getPixelAt(5, 5), juce::Colour(0xff292929));

    // A disabled box draws its text and arrow at alpha 0x40: no pixel is brighter than the
    // body with a quarter of the text colour over it.
    box.setEnabled(false);
    const auto image = snapshot(box);
    int brightest = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
            brightest = juce::jmax(brightest, (int) image.getPixelAt(x, y).getRed());
    EXPECT_LE(brightest, 0x4a + (0xf7 - 0x4a) / 4 + 2);
    EXPECT_GE(brightest, 0x4a + (0xf7 - 0x4a) / 4 - 12);
}
