/*
 * Tests the plugin look and feel. The areas covered are its fonts built from a resource loader
 * that may fail, its shared instance, its palette colour ids, and the sizes it reports for menu
 * items, tooltips, slider thumbs, tabs and combo popups. They also cover what its button, toggle
 * and menu drawing paints and how its alert boxes lay out. Helpers render drawing calls into
 * transparent ARGB images, so most checks test alpha or colour at chosen pixels. The alert test
 * installs the shared instance as the default look and feel so the framework's message boxes are
 * built and painted with it.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "plugin_core/resources/EmbeddedResources.h"
#include "plugin_core/processor/NullAudioProcessor.h"

namespace
{
using cmn::PluginLookAndFeel;

// Loader that withholds some resources and optionally hands out garbage for others.
PluginLookAndFeel::ResourceLoader loaderWithout(std::vector<int> missing, std::vector<int> garbage = {})
{
    // Both lists are captured by value, so the loader stays valid after the caller's vectors are
    // gone. A withheld id returns false. A garbage id gets 64 bytes of one repeated value and
    // still reports success. Every other id is read from the embedded resources.
    return [missing, garbage](int id, juce::MemoryBlock& block)
    {
        for (int m : missing)
            if (m == id)
                return false;
        for (int g : garbage)
            if (g == id)
            {
                block.setSize(64);
                block.fillWith(0x5a);
                return true;
            }
        return cmn::loadEmbeddedResource(id, block);
    };
}

// Starts from a fully transparent image, so any pixel the draw call leaves alone has alpha 0.
juce::Image render(int w, int h, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    draw(g);
    return image;
}

// Any pixel with even partial alpha counts as drawn, so antialiased edges make an image non-blank.
bool imageIsBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

// Each channel may differ by up to the tolerance, allowing for rounding in blending and colour
// arithmetic.
void expectColourNear(juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    EXPECT_NEAR(actual.getRed(), expected.getRed(), tolerance);
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), tolerance);
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), tolerance);
    EXPECT_NEAR(actual.getAlpha(), expected.getAlpha(), tolerance);
}

// Gives components an AudioProcessorEditor ancestor, which the combo popup test looks for.
struct StubEditor : juce::AudioProcessorEditor
{
    explicit StubEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) { setSize(400, 300); }
};
} // namespace

//==============================================================================
struct FontCase
{
    // Which resource ids the loader withholds or corrupts, and whether each embedded face is then
    // expected to be in use.
    const char* name;
    std::vector<int> missing;
    std::vector<int> garbage;
    bool embeddedRegular;
    bool embeddedBold;
};

class LookAndFeelFonts : public ::testing::TestWithParam<FontCase>
{
};

TEST_P(LookAndFeelFonts, BuildsBothFontsAt16PixelsWhateverTheResources)
{
    const auto& c = GetParam();
    PluginLookAndFeel laf(loaderWithout(c.missing, c.garbage));

    // Whatever failed, both fonts still exist at 16 px and button heights stay 29, so layout does
    // not change with the resources.
    EXPECT_EQ(laf.hasEmbeddedRegularTypeface(), c.embeddedRegular);
    EXPECT_EQ(laf.hasEmbeddedBoldTypeface(), c.embeddedBold);
    EXPECT_FLOAT_EQ(laf.regularFont.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ(laf.boldFont.getHeight(), 16.0f);
    EXPECT_FALSE(laf.regularFont.isBold());
    EXPECT_EQ(laf.getStdButtonHeight(), 29);
    EXPECT_EQ(laf.getAlertWindowButtonHeight(), 29);

    // A loaded bold face is recognised by its typeface name. Without it, the bold font must at
    // least carry the bold style flag.
    if (c.embeddedBold)
        EXPECT_TRUE(laf.boldFont.getTypefaceName().containsIgnoreCase("Roboto"))
            << laf.boldFont.getTypefaceName();
    else
        EXPECT_TRUE(laf.boldFont.isBold());

    // The regular face becomes the default sans-serif face of this look and feel only when
    // it loaded.
    auto typeface = laf.getTypefaceForFont(juce::Font(16.0f));
    ASSERT_NE(typeface, nullptr);
    EXPECT_EQ(typeface->getName().containsIgnoreCase("Roboto"), c.embeddedRegular) << typeface->getName();
}

// Losing or corrupting the regular face also marks the bold face as not embedded, while losing the
// bold face leaves the regular one in use. The last argument names each instantiation after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Resources, LookAndFeelFonts,
    ::testing::Values(FontCase { "both", {}, {}, true, true },
                      FontCase { "noRegular", { 64000 }, {}, false, false },
                      FontCase { "noBold", { 64001 }, {}, true, false },
                      FontCase { "garbageRegular", {}, { 64000 }, false, false },
                      FontCase { "garbageBold", {}, { 64001 }, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LookAndFeel, SetsComboAndListColourIdsFromThePalette)
{
    PluginLookAndFeel laf;
    // Combo colours come from the palette fields, so these checks compare against the fields
    // rather than fixed values.
    EXPECT_EQ(laf.findColour(juce::ComboBox::backgroundColourId), laf.windowColour);
    EXPECT_EQ(laf.findColour(juce::ComboBox::textColourId), laf.mainTextColour);
    EXPECT_EQ(laf.findColour(juce::ListBox::backgroundColourId), juce::Colour(0xff17212b));
    // Button text is the main text colour at alpha 0xbf, about 75% opacity.
    EXPECT_EQ(laf.buttonTextColour, laf.mainTextColour.withAlpha((juce::uint8) 0xbf));
}

//==============================================================================
TEST(LookAndFeelInstance, IsSharedCompleteAndRecreatedAfterDeletion)
{
    auto* first = PluginLookAndFeel::getInstance();
    ASSERT_NE(first, nullptr);
    // Repeated calls return the same object.
    EXPECT_EQ(PluginLookAndFeel::getInstance(), first);

    // A local object neither replaces nor clears the shared one.
    {
        PluginLookAndFeel local;
    }
    EXPECT_EQ(PluginLookAndFeel::getInstance(), first);

    // The shared object can be deleted through its pointer. The next call must then build a new,
    // complete instance with its 16 px fonts rather than return the old address.
    delete first;
    auto* second = PluginLookAndFeel::getInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->regularFont.getHeight(), 16.0f);
}

TEST(LookAndFeelInstance, ConcurrentFirstCallsAllSeeOneFinishedObject)
{
    // Starts with no instance, so the threads below race to create the first one.
    delete PluginLookAndFeel::getInstance(); // start without an instance

    constexpr int threadCount = 8;
    std::atomic<int> ready { 0 };
    std::atomic<bool> go { false };
    std::vector<PluginLookAndFeel*> seen(threadCount, nullptr);
    std::vector<float> heights(threadCount, 0.0f);
    std::vector<std::thread> threads;

    // Each thread counts in and spins until go is set, so the first getInstance calls happen as
    // close together as possible.
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i]
        {
            ++ready;
            while (! go.load())
                std::this_thread::yield();
            seen[(size_t) i] = PluginLookAndFeel::getInstance();
            // Reading a font straight away shows that no thread received an object still being
            // built.
            heights[(size_t) i] = seen[(size_t) i]->boldFont.getHeight();
        });

    while (ready.load() < threadCount)
        std::this_thread::yield();
    go = true;
    for (auto& t : threads)
        t.join();

    for (int i = 0; i < threadCount; ++i)
    {
        EXPECT_EQ(seen[(size_t) i], seen[0]);
        EXPECT_FLOAT_EQ(heights[(size_t) i], 16.0f);
    }
}

//==============================================================================
TEST(LookAndFeelMeasures, PopupMenuItemSizes)
{
    PluginLookAndFeel laf;
    const auto menuFont = laf.getPopupMenuFont();
    // The popup menu font is 17 px, larger than the 16 px regular font.
    ASSERT_FLOAT_EQ(menuFont.getHeight(), 17.0f);

    struct Case { const char* text; bool separator; int standard; int height; int extraWidth; };
    // Without a standard height, a text item is 1.5 times the font height rounded to even and a
    // separator is 10 high. With a standard height of 30, a text item is 30 high and a separator
    // 3. extraWidth is the width added to the text: 52 normally, 60 at standard 30. It is -1 for
    // separators, whose width is checked as a fixed 50.
    const Case cases[] = {
        { "Warm", false, 0, 26, 52 },   // 1.5 x 17 = 25.5 rounds to the even 26
        { "Warm", false, 30, 30, 60 },
        { "", true, 0, 10, -1 },
        { "", true, 30, 3, -1 },
    };

    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        laf.getIdealPopupMenuItemSize(c.text, c.separator, c.standard, w, h);
        EXPECT_EQ(h, c.height) << c.text << " " << c.standard;
        if (c.separator)
        {
            EXPECT_EQ(w, 50);
        }
        else
        {
            auto font = menuFont;
            // Repeats the cap on the font: with a standard height it may be at most standard/1.5.
            // For example, 30/1.5 = 20, above 17, so here the font stays 17 px.
            if (c.standard > 0 && font.getHeight() > (float) c.standard / 1.5f)
                font.setHeight((float) c.standard / 1.5f);
            EXPECT_EQ(w, (int) std::ceil(font.getStringWidthFloat(c.text)) + c.extraWidth);
        }
    }
}

TEST(LookAndFeelMeasures, TooltipOpensAwayFromTheParentCentreAndStaysInside)
{
    PluginLookAndFeel laf;
    const juce::Rectangle<int> parent(0, 0, 1000, 800);
    // With the mouse at (100,100), above and left of the parent's centre (500,400), the tooltip
    // opens right and down at an offset of (24,6). The measured size is reused for the second
    // position.
    const auto probe = laf.getTooltipBounds("Dismiss", { 100, 100 }, parent);
    const int w = probe.getWidth();
    const int h = probe.getHeight();

    EXPECT_EQ(probe.getPosition(), juce::Point<int>(124, 106));
    // Below and right of the centre, the tooltip opens up and left, its far corner 12 px left of
    // and 6 px above the mouse.
    EXPECT_EQ(laf.getTooltipBounds("Dismiss", { 700, 600 }, parent).getPosition(),
              juce::Point<int>(700 - w - 12, 600 - h - 6));

    // Near the parent's right edge the box must be pushed back inside rather than spill out.
    const auto nearEdge = laf.getTooltipBounds("Dismiss", { 990, 5 }, parent);
    EXPECT_TRUE(parent.contains(nearEdge)) << nearEdge.toString();

    // 200 words must wrap so the box is at most 400 px wide plus 14 px of margin, and it must
    // still fit the parent.
    const auto longText = laf.getTooltipBounds(juce::String::repeatedString("word ", 200), { 10, 10 }, parent);
    EXPECT_LE(longText.getWidth(), 400 + 14);
    EXPECT_TRUE(parent.contains(longText));
}

TEST(LookAndFeelMeasures, LabelAndSliderPopupAlwaysUseTheRegularFont)
{
    PluginLookAndFeel laf;
    juce::Label label;
    label.setFont(juce::Font(30.0f));
    // The label's own 30 px font is ignored in favour of the 16 px regular font.
    EXPECT_FLOAT_EQ(laf.getLabelFont(label).getHeight(), 16.0f);

    juce::Slider slider;
    EXPECT_FLOAT_EQ(laf.getSliderPopupFont(slider).getHeight(), 16.0f);

    juce::TextButton button;
    // A 20 px button gets 12 px text, and a 40 px button gets 16 px text.
    EXPECT_FLOAT_EQ(laf.getTextButtonFont(button, 20).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ(laf.getTextButtonFont(button, 40).getHeight(), 16.0f);
}

namespace
{
// A slider that also implements ImageThumbSlider, so the look and feel can size the thumb from its
// image.
struct ImageSlider : juce::Slider, PluginLookAndFeel::ImageThumbSlider
{
    juce::Image thumb;
    juce::Image getThumbImage() const override { return thumb; }
};
} // namespace

TEST(LookAndFeelMeasures, SliderThumbRadius)
{
    PluginLookAndFeel laf;
    struct Case { juce::Slider::SliderStyle style; int w, h; int imageW, imageH; int expected; };
    // For plain sliders the radius follows the size across the track: 30 or 40 gives 12 and 15
    // gives 7. For image sliders it is half that size times the image's extent along the track
    // over its extent across. An image slider with a null image gives 0.
    const Case cases[] = {
        { juce::Slider::LinearHorizontal, 200, 30, 0, 0, 12 },
        { juce::Slider::LinearHorizontal, 200, 15, 0, 0, 7 },
        { juce::Slider::LinearVertical, 15, 200, 0, 0, 7 },
        { juce::Slider::LinearVertical, 40, 200, 0, 0, 12 },
        { juce::Slider::LinearHorizontal, 200, 40, 20, 40, 10 }, // 0.5 x 40 x 20 / 40
        { juce::Slider::LinearVertical, 30, 200, 60, 20, 5 },    // 0.5 x 30 x 20 / 60
        { juce::Slider::LinearVertical, 30, 200, -1, -1, 0 },    // image slider without image
    };

    for (const auto& c : cases)
    {
        ImageSlider imageSlider;
        juce::Slider plain;
        // imageW 0 selects the plain slider. -1 selects the image slider but leaves its thumb
        // image null.
        juce::Slider& slider = c.imageW != 0 ? static_cast<juce::Slider&>(imageSlider) : plain;
        if (c.imageW > 0)
            imageSlider.thumb = juce::Image(juce::Image::ARGB, c.imageW, c.imageH, true);
        slider.setSliderStyle(c.style);
        slider.setSize(c.w, c.h);
        EXPECT_EQ(laf.getSliderThumbRadius(slider), c.expected) << c.w << "x" << c.h;
    }
}

TEST(LookAndFeelMeasures, TabWidthIsLimitedToTwoToEightDepths)
{
    PluginLookAndFeel laf;
    juce::TabbedButtonBar bar(juce::TabbedButtonBar::TabsAtTop);
    juce::TabBarButton empty("  ", bar);
    juce::TabBarButton longName("A rather long tab name for a tab", bar);

    // The best width is the text width plus twice the overlap plus 20, limited to 2 to 8 depths.
    // The blank name lands at the lower limit, and the long name at the upper one.
    for (int depth : { 10, 30 })
    {
        EXPECT_EQ(laf.getTabButtonBestWidth(empty, depth),
                  juce::jlimit(2 * depth, 8 * depth, 2 * laf.getTabButtonOverlap(depth) + 20));
        EXPECT_EQ(laf.getTabButtonBestWidth(longName, depth),
                  juce::jlimit(2 * depth, 8 * depth,
                               (int) std::ceil(laf.regularFont.getStringWidthFloat(longName.getButtonText()))
                                   + 2 * laf.getTabButtonOverlap(depth) + 20));
    }
}

// The popup's parent is the nearest AudioProcessorEditor ancestor, found here through an
// intermediate panel. A combo box that sits in no tree gets no parent.
TEST(LookAndFeelMeasures, ComboListOpensInsideTheNearestEditor)
{
    PluginLookAndFeel laf;
    cmn::NullAudioProcessor processor;
    StubEditor editor(processor);
    juce::Component panel;
    juce::ComboBox inside, outside;
    editor.addAndMakeVisible(panel);
    panel.addAndMakeVisible(inside);
    inside.setBounds(0, 0, 150, 24);
    juce::Label label;
    label.setSize(150, 24);

    const auto options = laf.getOptionsForComboBoxPopupMenu(inside, label);
    EXPECT_EQ(options.getParentComponent(), &editor);
    // The combo box and the label are both 150×24, so the menu's minimum width and item height
    // match those.
    EXPECT_EQ(options.getMinimumWidth(), 150);
    EXPECT_EQ(options.getStandardItemHeight(), 24);

    EXPECT_EQ(laf.getOptionsForComboBoxPopupMenu(outside, label).getParentComponent(), nullptr);
}

//==============================================================================
namespace
{
// Returns two distinct colours from the colour virtuals, so a render shows which one the drawing
// code used.
struct MarkedLookAndFeel : PluginLookAndFeel
{
    juce::Colour down { 0xff3080c0 };
    juce::Colour over { 0xffc08030 };
    juce::Colour& getButtonDownColour() override { return down; }
    juce::Colour& getButtonOverColour() override { return over; }
};
} // namespace

TEST(LookAndFeelDrawing, ButtonBackgroundColourFollowsStateThroughTheVirtuals)
{
    MarkedLookAndFeel laf;
    juce::TextButton button("b");
    button.setSize(60, 30);

    struct Case { bool over, down; juce::Colour expected; };
    // Pressed uses the down colour contrasted by 0.2, hover uses the over colour contrasted by
    // 0.05, and idle uses buttonColour. All three have saturation scaled by 0.9. The red passed in
    // plays no part.
    const Case cases[] = {
        { true, true, laf.down.withMultipliedSaturation(0.9f).contrasting(0.2f) },
        { true, false, laf.over.withMultipliedSaturation(0.9f).contrasting(0.05f) },
        { false, false, laf.buttonColour.withMultipliedSaturation(0.9f) },
    };

    for (const auto& c : cases)
    {
        const auto image = render(60, 30, [&](juce::Graphics& g)
                                  { laf.drawButtonBackground(g, button, juce::Colours::red, c.over, c.down); });
        // The centre pixel lies away from the outline and corners, so it shows only the fill.
        expectColourNear(image.getPixelAt(30, 15), c.expected);
    }
}

TEST(LookAndFeelDrawing, FreeButtonIsRoundedWithThickOutlineConnectedOneIsSquareOnThatEdge)
{
    PluginLookAndFeel laf;
    juce::TextButton button("b");
    button.setSize(60, 30);
    // The idle fill expected inside the outline.
    const auto fill = laf.buttonColour.withMultipliedSaturation(0.9f);

    const auto free = render(60, 30, [&](juce::Graphics& g)
                             { laf.drawButtonBackground(g, button, {}, false, false); });
    button.setConnectedEdges(juce::Button::ConnectedOnLeft);
    const auto connected = render(60, 30, [&](juce::Graphics& g)
                                  { laf.drawButtonBackground(g, button, {}, false, false); });

    // Rounded corner leaves the corner pixel nearly empty; a connected edge keeps it square.
    EXPECT_LT(free.getPixelAt(0, 0).getAlpha(), 100);
    // ConnectedOnLeft makes the left corners square, so the top-left pixel is filled.
    EXPECT_GT(connected.getPixelAt(0, 0).getAlpha(), 100);

    // The 2 px outline reaches into the second column; the 1 px one does not.
    EXPECT_GT(std::abs(free.getPixelAt(1, 15).getRed() - fill.getRed())
                  + std::abs(free.getPixelAt(1, 15).getGreen() - fill.getGreen()),
              4);
    // One pixel in from the connected edge is already plain fill.
    expectColourNear(connected.getPixelAt(1, 15), fill);
}

TEST(LookAndFeelDrawing, ButtonTextOnlyWhenThereIsRoomBetweenTheIndents)
{
    PluginLookAndFeel laf;
    struct Case { int width; bool drawn; };
    // An 8 px button leaves no room between the text indents, so nothing is drawn. A 60 px button
    // draws its text.
    for (const auto& c : { Case { 8, false }, Case { 60, true } })
    {
        juce::TextButton button("OK");
        button.setSize(c.width, 30);
        const auto image = render(c.width, 30, [&](juce::Graphics& g) { laf.drawButtonText(g, button, false, false); });
        EXPECT_EQ(! imageIsBlank(image), c.drawn) << c.width;
    }
}

TEST(LookAndFeelDrawing, DisabledToggleButtonLeavesOpacityAtOne)
{
    PluginLookAndFeel laf;
    juce::ToggleButton toggle("Mute audio input");
    toggle.setSize(200, 30);
    toggle.setEnabled(false);

    // The red strip is drawn after the toggle. If drawing the disabled toggle left the context's
    // opacity below one, the strip would come out translucent.
    const auto image = render(200, 30, [&](juce::Graphics& g)
    {
        laf.drawToggleButton(g, toggle, false, false);
        g.setColour(juce::Colours::red);
        g.fillRect(190, 0, 10, 30);
    });
    EXPECT_EQ(image.getPixelAt(195, 15).getAlpha(), 255);

    // The text starts right of the tick box: nothing between the box and x = 28.
    for (int x = 23; x < 28; ++x)
        for (int y = 0; y < 30; ++y)
            EXPECT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

TEST(LookAndFeelDrawing, IdleNonOpaqueDrawableButtonIsNotFilled)
{
    PluginLookAndFeel laf;
    juce::DrawableButton button("d", juce::DrawableButton::ImageFitted);
    button.setSize(40, 40);
    button.setOpaque(false);
    // Idle means neither hovered nor pressed. A non-opaque idle button draws no background, while
    // an opaque one is filled.
    EXPECT_TRUE(imageIsBlank(render(40, 40, [&](juce::Graphics& g) { laf.drawDrawableButton(g, button, false, false); })));

    button.setOpaque(true);
    EXPECT_FALSE(imageIsBlank(render(40, 40, [&](juce::Graphics& g) { laf.drawDrawableButton(g, button, false, false); })));
}

TEST(LookAndFeelDrawing, PopupItemHighlightOnlyForActiveItems)
{
    PluginLookAndFeel laf;
    const juce::Rectangle<int> area(0, 0, 200, 26);

    const auto draw = [&](bool active, bool highlighted)
    {
        return render(200, 26, [&](juce::Graphics& g)
                      { laf.drawPopupMenuItem(g, area, false, active, highlighted, false, false, "", "", nullptr, nullptr); });
    };

    // An active highlighted item fills with the highlight colour brightened by 0.05. An inactive
    // item draws nothing even when highlighted.
    expectColourNear(draw(true, true).getPixelAt(100, 13), laf.menuHighlightColour.brighter(0.05f));
    EXPECT_TRUE(imageIsBlank(draw(false, true)));
}

TEST(LookAndFeelDrawing, TickedItemShowsADotUnlessItHasAnIcon)
{
    PluginLookAndFeel laf;
    const juce::Rectangle<int> area(0, 0, 200, 26);
    juce::DrawableRectangle icon;
    icon.setRectangle(juce::Parallelogram<float>(juce::Rectangle<float>(0, 0, 10, 10)));
    icon.setFill(juce::Colours::red);

    // A ticked item with no icon draws a dot near x 14 in the text colour. With an icon, the red
    // icon is drawn there instead.
    const auto dot = render(200, 26, [&](juce::Graphics& g)
                            { laf.drawPopupMenuItem(g, area, false, true, false, true, false, "", "", nullptr, nullptr); });
    const auto withIcon = render(200, 26, [&](juce::Graphics& g)
                                 { laf.drawPopupMenuItem(g, area, false, true, false, true, false, "", "", &icon, nullptr); });

    const auto dotPixel = dot.getPixelAt(14, 13);
    EXPECT_GT(dotPixel.getAlpha(), 0);
    EXPECT_GT(dotPixel.getGreen(), 200); // the text colour, not red
    const auto iconPixel = withIcon.getPixelAt(14, 13);
    EXPECT_GT(iconPixel.getRed(), 200);
    EXPECT_LT(iconPixel.getGreen(), 50);
}

//==============================================================================
namespace
{
// Makes `laf` the default look and feel, which the framework's message boxes are made and
// drawn with, for as long as it lives.
struct ScopedDefaultLookAndFeel
{
    // Resets the default to nullptr on destruction, so later tests do not draw with this look and
    // feel.
    explicit ScopedDefaultLookAndFeel(juce::LookAndFeel& laf) { juce::LookAndFeel::setDefaultLookAndFeel(&laf); }
    ~ScopedDefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
};

// Bounding boxes of what an alert's body shows, found by colour on a picture of it without its
// buttons: the warning icon's translucent red, and the near-white text.
struct DrawnAlert
{
    juce::Rectangle<int> icon, text;
};

// Hides the buttons first, so their labels are not counted as body text.
DrawnAlert drawAlertBody(juce::AlertWindow& alert)
{
    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::Button*>(child) != nullptr)
            child->setVisible(false);

    juce::Image image(juce::Image::ARGB, alert.getWidth(), alert.getHeight(), true);
    {
        juce::Graphics g(image);
        alert.paintEntireComponent(g, true);
    }

    DrawnAlert drawn;
    const auto add = [](juce::Rectangle<int>& box, int x, int y)
    {
        const juce::Rectangle<int> pixel(x, y, 1, 1);
        box = box.isEmpty() ? pixel : box.getUnion(pixel);
    };
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            // Red exceeding both green and blue by more than 40 counts as icon. Any other pixel
            // with green above 100 counts as text.
            if (c.getRed() > c.getGreen() + 40 && c.getRed() > c.getBlue() + 40)
                add(drawn.icon, x, y);
            else if (c.getGreen() > 100)
                add(drawn.text, x, y);
        }
    return drawn;
}

// The top of the highest button, or the window's height when there are none.
int topOfButtons(juce::AlertWindow& alert)
{
    int top = alert.getHeight();
    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::Button*>(child) != nullptr)
            top = juce::jmin(top, child->getY());
    return top;
}

// The widest word of `text` in `font`: no wrapping can make the text narrower than that.
float widestWord(const juce::String& text, const juce::Font& font)
{
    float widest = 0.0f;
    // Splits on spaces only, so punctuation stays attached to its word and counts toward its
    // width.
    for (const auto& word : juce::StringArray::fromTokens(text, " ", ""))
        widest = juce::jmax(widest, font.getStringWidthFloat(word));
    return widest;
}
} // namespace

// The framework's message boxes ("Invalid preset name", "Write error!", the question before a
// file is replaced) show the warning icon in a column of its own, the title and message right
// of it, in a box wide and tall enough that no word is cut and nothing reaches the buttons.
TEST(LookAndFeelAlertBox, IconStandsBesideTheTextAndTheTextFits)
{
    auto& laf = *PluginLookAndFeel::getInstance();
    ScopedDefaultLookAndFeel defaultLookAndFeel(laf);
    const auto titleFont = laf.getAlertWindowTitleFont();
    const auto messageFont = laf.getAlertWindowMessageFont();

    // A file name wider than the framework's own limit for a box (70% of the screen).
    const int screenWidth = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth();
    juce::String longName = "'";
    while (messageFont.getStringWidthFloat(longName + ".ovsv_preset'") < 0.75f * (float) screenWidth)
        longName << "Preset";
    longName << ".ovsv_preset'";
    juce::String longMessage;
    // Twelve repeats make the message long enough to need many wrapped lines.
    for (int i = 0; i < 12; ++i)
        longMessage << "Replacing it will overwrite its current contents. ";

    struct Case
    {
        const char* label;
        juce::String title, message;
        int buttons;
    };
    const Case cases[] {
        { "invalid name", "Invalid preset name", "Please type a name for the preset. Nothing was saved.", 1 },
        { "write error, long file name", "Write error!", "Unable to write file " + longName, 1 },
        { "replace question", "'Warm.ovsv_preset' already exists. Do you want to replace it?",
          "A file or folder with the same name already exists. Replacing it will overwrite its current contents.", 2 },
        { "long message", "Write error!", longMessage, 1 },
    };

    for (const auto& c : cases)
    {
        // The button count chooses between just "Ok" and "Ok" plus "Cancel".
        std::unique_ptr<juce::AlertWindow> alert(laf.createAlertWindow(
            c.title, c.message, "Ok", "Cancel", {}, juce::MessageBoxIconType::WarningIcon, c.buttons, nullptr));
        ASSERT_NE(alert, nullptr) << c.label;
        ASSERT_EQ(alert->getNumButtons(), c.buttons) << c.label;
        // The reported layout is taken before drawing and compared with what is actually painted
        // below.
        const auto layout = laf.getAlertBoxLayout(*alert);
        const int buttonsTop = topOfButtons(*alert);
        const auto drawn = drawAlertBody(*alert);
        ASSERT_FALSE(drawn.icon.isEmpty()) << c.label;
        ASSERT_FALSE(drawn.text.isEmpty()) << c.label;

        // The icon is left of every bit of text, and above the buttons.
        EXPECT_LE(drawn.icon.getRight(), drawn.text.getX()) << c.label;
        EXPECT_FALSE(drawn.icon.intersects(drawn.text)) << c.label;
        EXPECT_LE(drawn.icon.getBottom(), buttonsTop) << c.label;

        // The text is whole: as wide as its widest word at least, inside the body and above the
        // buttons.
        const float widest = juce::jmax(widestWord(c.title, titleFont), widestWord(c.message, messageFont));
        // Allows 2 px for antialiased glyph edges that fall below the colour threshold.
        EXPECT_GE((float) drawn.text.getWidth(), widest - 2.0f) << c.label;
        EXPECT_LT(drawn.text.getRight(), alert->getWidth() - 2) << c.label;
        EXPECT_LE(drawn.text.getBottom(), buttonsTop) << c.label;
        // At least one title ascent plus one message line high, so neither the title nor the
        // message is missing.
        EXPECT_GE((float) drawn.text.getHeight(), titleFont.getAscent() + messageFont.getHeight()) << c.label;

        // The layout the look and feel reports is the one it draws.
        EXPECT_TRUE(layout.icon.contains(drawn.icon)) << c.label << ": " << layout.icon.toString() << " / " << drawn.icon.toString();
        // The reported text area is widened by 2 px to allow for glyph edges that spill past it.
        EXPECT_TRUE(layout.text.expanded(2).contains(drawn.text)) << c.label << ": " << layout.text.toString() << " / " << drawn.text.toString();
        EXPECT_FALSE(layout.icon.intersects(layout.text)) << c.label;
    }
}
