#include <gtest/gtest.h>

#include <map>

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/images/ImageResources.h"
#include "plugin_core/resources/EmbeddedResources.h"
#include "tests/support/MessagePump.h"

namespace
{

// The colour most of the button's fully covered, opaque pixels have.
juce::uint32 dominantOpaqueColour(const juce::Image& image)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt(x, y); c.getAlpha() > 0x70)
                ++counts[c.getARGB()];
    juce::uint32 best = 0;
    int bestCount = 0;
    for (auto [colour, n] : counts)
        if (n > bestCount)
            best = colour, bestCount = n;
    return best;
}

juce::Image renderButton(juce::DrawableButton& button)
{
    return button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
}

TEST(ImageResources, IconButtonDrawsItsBlackShapesInTheStateColours)
{
    auto button = cmn::makeIconButton(cmn::resid::toolbarUndo);
    EXPECT_FALSE(button->isOpaque());
    EXPECT_EQ(button->getEdgeIndent(), 3);
    button->setSize(64, 64);
    ASSERT_NE(button->getNormalImage(), nullptr);

    // Drawn without a background, so the icon's own pixels are all there is.
    juce::LookAndFeel_V4 plain;
    button->setLookAndFeel(&plain);
    button->setColour(juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    button->setColour(juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);

    EXPECT_EQ(dominantOpaqueColour(renderButton(*button)), 0xff708499u);

    button->setClickingTogglesState(true);
    button->setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(dominantOpaqueColour(renderButton(*button)), 0xff6ab2f2u);
    button->setToggleState(false, juce::dontSendNotification);

    button->setState(juce::Button::buttonOver);
    EXPECT_EQ(dominantOpaqueColour(renderButton(*button)), 0xfffcfcfcu);
    button->setState(juce::Button::buttonNormal);

    button->setEnabled(false);
    // Shapes that overlap compound their alpha; most of the icon is covered once.
    const juce::Colour disabled(dominantOpaqueColour(renderButton(*button)));
    EXPECT_EQ(disabled.getAlpha(), 0x80);
    // Stored premultiplied, so each channel may be one step off.
    EXPECT_NEAR(disabled.getRed(), 0x70, 2);
    EXPECT_NEAR(disabled.getGreen(), 0x84, 2);
    EXPECT_NEAR(disabled.getBlue(), 0x99, 2);
    button->setLookAndFeel(nullptr);
}

TEST(ImageResources, OnlyOpaqueBlackIsRecoloured)
{
    const juce::String svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
        <rect x="0" y="0" width="10" height="10" fill="#000000"/>
        <rect x="10" y="0" width="10" height="10" fill="#ff0000"/></svg>)";
    auto drawable = cmn::createSvgDrawable(svg.toRawUTF8(), svg.getNumBytesAsUTF8());
    ASSERT_NE(drawable, nullptr);
    drawable->replaceColour(juce::Colours::black, juce::Colour(0xff708499));
    juce::Image image(juce::Image::ARGB, 20, 10, true);
    {
        juce::Graphics g(image);
        drawable->drawWithin(g, { 0.0f, 0.0f, 20.0f, 10.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    EXPECT_EQ(image.getPixelAt(5, 5).getARGB(), 0xff708499u);
    EXPECT_EQ(image.getPixelAt(15, 5).getARGB(), 0xffff0000u);
}

TEST(ImageResources, DocumentsThatAreNotSvgGiveNoDrawable)
{
    struct Case
    {
        const char* text;
        bool drawable;
    };
    const Case cases[] = {
        { R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)", true },
        { R"(<?xml version="1.0"?><svg width="4" height="4"><rect width="4" height="4"/></svg>)", true },
        { R"(<html><body/></html>)", false },
        { R"(<notsvg width="4"/>)", false },
        { "not xml at all", false },
        { "", false },
    };
    for (const auto& c : cases)
    {
        const juce::String text(c.text);
        EXPECT_EQ(cmn::createSvgDrawable(text.toRawUTF8(), text.getNumBytesAsUTF8()) != nullptr, c.drawable) << c.text;
    }
    EXPECT_EQ(cmn::createSvgDrawable(nullptr, 10), nullptr);
}

TEST(ImageResources, MissingOrUndecodableResourcesGiveNothing)
{
    EXPECT_FALSE(cmn::loadImageResource(424242).isValid());
    EXPECT_FALSE(cmn::loadImageResource(cmn::resid::toolbarUndo).isValid()) << "an SVG is no bitmap";
    const auto logo = cmn::loadImageResource(1);
    ASSERT_TRUE(logo.isValid());

    auto missing = cmn::makeIconButton(424242);
    EXPECT_EQ(missing->getNormalImage(), nullptr);
    int clicks = 0;
    missing->onClick = [&] { ++clicks; };
    missing->triggerClick();
    sorvane_test::flushMessages(20);
    EXPECT_EQ(clicks, 1);

    auto bypass = cmn::loadImageResource(cmn::resid::bypassSwitchImage);
    EXPECT_EQ(bypass.getWidth(), 134);
    EXPECT_EQ(bypass.getHeight(), 128);
}

} // namespace
