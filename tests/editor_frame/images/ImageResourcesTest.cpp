/*
 * Tests that icon buttons built from embedded SVG resources recolour opaque black shapes for each
 * button state, leave other artwork untouched, reject documents that are not SVG, and give empty
 * results for missing resources. Buttons are drawn into snapshots with a plain LookAndFeel and
 * transparent backgrounds, so the pixels come only from the icon. Results are checked either by
 * the dominant opaque colour or pixel by pixel. Each test detaches its local LookAndFeel before
 * that object is destroyed.
 */
#include <gtest/gtest.h>


#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/images/ImageResources.h"
#include "tests/editor_frame/images/IconPixels.h"
#include "plugin_core/resources/EmbeddedResources.h"
#include "tests/support/MessagePump.h"

namespace
{

using icon_pixels::dominantOpaqueColour;

juce::Image renderButton(juce::DrawableButton& button)
{
    // Children are included because a DrawableButton shows its drawable as a child component;
    // without them the snapshot would hold no icon.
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

    // Turning the toggle on makes the button show its on image. It is turned off again so the
    // hover check below sees the off images.
    button->setClickingTogglesState(true);
    button->setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(dominantOpaqueColour(renderButton(*button)), 0xff6ab2f2u);
    button->setToggleState(false, juce::dontSendNotification);

    button->setState(juce::Button::buttonOver);
    EXPECT_EQ(dominantOpaqueColour(renderButton(*button)), 0xfffcfcfcu);
    button->setState(juce::Button::buttonNormal);

    // The expected disabled image is the normal colour at alpha 0x80.
    button->setEnabled(false);
    // Shapes that overlap compound their alpha; most of the icon is covered once.
    const juce::Colour disabled(dominantOpaqueColour(renderButton(*button)));
    EXPECT_EQ(disabled.getAlpha(), 0x80);
    // Stored premultiplied, so each channel may be one step off.
    EXPECT_NEAR(disabled.getRed(), 0x70, 2);
    EXPECT_NEAR(disabled.getGreen(), 0x84, 2);
    EXPECT_NEAR(disabled.getBlue(), 0x99, 2);
    // The LookAndFeel object is declared after the button and is destroyed first, so the button
    // must release it here.
    button->setLookAndFeel(nullptr);
}

TEST(ImageResources, OnlyOpaqueBlackIsRecoloured)
{
    // The autumn artwork has no opaque black (its darkest parts are a dark brown and a black
    // shadow at 35 % opacity): its buttons draw it exactly as a button with the plain artwork
    // does, in the plain and the hovered state. The undo icon, all opaque black, takes the
    // colours.
    const juce::Colour normal(0xff00ff00), over(0xff0000ff);
    // Only the first colour differs, so normal versus hovered is the one contrast the test can
    // see.
    auto artwork = cmn::createSvgButton(cmn::resid::autumnArtwork, normal, over, over, over, over);
    auto undo = cmn::createSvgButton(cmn::resid::toolbarUndo, normal, over, over, over, over);
    // The edge indent matches the 3 that icon buttons use (see the first test); otherwise the
    // artwork would land in different pixels.
    juce::DrawableButton reference({}, juce::DrawableButton::ImageFitted);
    reference.setEdgeIndent(3);
    const auto plainArtwork = cmn::loadSvgResource(cmn::resid::autumnArtwork);
    ASSERT_NE(plainArtwork, nullptr);
    reference.setImages(plainArtwork.get());

    juce::LookAndFeel_V4 plain;
    for (auto* button : { artwork.get(), undo.get(), &reference })
    {
        button->setSize(100, 100);
        button->setLookAndFeel(&plain);
        button->setColour(juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    }
    // The reference is rendered once, in its normal state, and serves as the expected image for
    // both states.
    const auto expected = renderButton(reference);

    for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver })
    {
        SCOPED_TRACE(state);
        artwork->setState(state);
        const auto image = renderButton(*artwork);
        // Counting differing pixels, rather than stopping at the first one, makes a failure report
        // how much of the image changed.
        int differing = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                differing += image.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);

        undo->setState(state);
        // The undo icon's dominant colour must be exactly the colour passed for that state.
        EXPECT_EQ(dominantOpaqueColour(renderButton(*undo)), (state == juce::Button::buttonOver ? over : normal).getARGB());
    }
    for (auto* button : { artwork.get(), undo.get(), &reference })
        button->setLookAndFeel(nullptr);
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
        // The length is passed as a byte count, so the empty case reaches the parser with zero
        // bytes.
        EXPECT_EQ(cmn::createSvgDrawable(text.toRawUTF8(), text.getNumBytesAsUTF8()) != nullptr, c.drawable) << c.text;
    }
    // A null pointer with a non-zero size must still give no drawable.
    EXPECT_EQ(cmn::createSvgDrawable(nullptr, 10), nullptr);
}

TEST(ImageResources, MissingOrUndecodableResourcesGiveNothing)
{
    EXPECT_FALSE(cmn::loadImageResource(424242).isValid());
    // A resource that exists but holds SVG text cannot be decoded as a bitmap image.
    EXPECT_FALSE(cmn::loadImageResource(cmn::resid::toolbarUndo).isValid()) << "an SVG is no bitmap";
    const auto logo = cmn::loadImageResource(1);
    ASSERT_TRUE(logo.isValid());

    // A button whose resource is missing is still created and still clicks; it just has no image.
    auto missing = cmn::makeIconButton(424242);
    EXPECT_EQ(missing->getNormalImage(), nullptr);
    int clicks = 0;
    missing->onClick = [&] { ++clicks; };
    missing->triggerClick();
    // triggerClick delivers the click through the message queue, so the queue must be pumped
    // before onClick has run.
    sorvane_test::flushMessages(20);
    EXPECT_EQ(clicks, 1);

    auto bypass = cmn::loadImageResource(cmn::resid::bypassSwitchImage);
    EXPECT_EQ(bypass.getWidth(), 134);
    EXPECT_EQ(bypass.getHeight(), 128);
}

} // namespace
