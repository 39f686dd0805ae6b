/*
 * Tests the frame's status bar. They cover the layout of input fader, bypass switch, output fader
 * and optional product slider at full width and when narrow, and the binding of the faders and
 * switch to framework parameters. They also check the switch's image area and its fading when
 * disabled, and the product slider's label and track drawing. The host helpers must show the
 * toolbar's input-muted indicator only on framework editors. installMix hands a new "Mix" slider
 * to setProductSlider and keeps no owner of its own.
 */
#include "tests/editor_frame/frame/FrameTestSupport.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/status_bar/PluginStatusBar.h"
#include "editor_frame/toolbar/PluginToolbar.h"
#include "editor_frame/images/ImageResources.h"
#include "plugin_core/resources/EmbeddedResources.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "standalone/HostIntegration.h"

namespace frametest
{
namespace
{

using Rect = juce::Rectangle<int>;
using StatusBar = cmn::PluginStatusBar;

int bypassWidth()
{
    // The bypass switch is three times the rounded-up width of "Bypass:" in the regular font. For
    // example, 40.3 pixels rounds up to 41 and gives 123.
    return 3 * (int) std::ceil(cmn::PluginLookAndFeel::getInstance()->regularFont.getStringWidthFloat("Bypass:"));
}

class StatusBarTest : public FrameFixture
{
protected:
    StatusBar& bar() { return *editor->getStatusBar(); }

    StatusBar::StatusBarSlider& installMix()
    {
        auto* slider = new StatusBar::StatusBarSlider(bar(), "Mix");
        bar().setProductSlider(slider);
        return *slider;
    }
};

TEST_F(StatusBarTest, LayoutWithAndWithoutProductSliderAndHook)
{
    makeEditor(false);
    // The input fader takes 0 to 180. A 30-pixel gap follows, so the bypass switch starts at 210,
    // and the output fader ends at 1470.
    EXPECT_EQ(bar().getInputFader()->getBounds(), Rect(0, 0, 180, 30));
    EXPECT_EQ(bar().getOutputFader()->getBounds(), Rect(1290, 0, 180, 30));
    EXPECT_EQ(bar().getBypassSwitch()->getBounds(), Rect(210, 0, bypassWidth(), 30));

    installMix();
    Rect hookArea;
    // The hook receives the free area between the bypass switch and the product slider. It is set
    // after layout, so resized() is called again to feed it.
    bar().layoutHook = [&](StatusBar&, Rect& area) { hookArea = area; };
    bar().resized();
    // The product slider sits 30 pixels left of the output fader (1080 + 180 = 1260, then the gap
    // to 1290). The hook area therefore ends at 1080.
    EXPECT_EQ(bar().getProductSlider()->getBounds(), Rect(1080, 0, 180, 30));
    EXPECT_EQ(hookArea, Rect(210 + bypassWidth(), 0, 1080 - (210 + bypassWidth()), 30));
    EXPECT_TRUE(bar().getProductSlider()->isVisible());
}

TEST_F(StatusBarTest, NarrowBarGivesEverythingButTheInputFaderNoWidth)
{
    makeEditor(false);
    installMix();
    // At 200 pixels the input fader gets 170 and every other part gets zero width.
    bar().setSize(200, 30);
    EXPECT_EQ(bar().getInputFader()->getBounds(), Rect(0, 0, 170, 30));
    EXPECT_EQ(bar().getOutputFader()->getWidth(), 0);
    EXPECT_EQ(bar().getProductSlider()->getWidth(), 0);
    EXPECT_EQ(bar().getBypassSwitch()->getWidth(), 0);
}

TEST_F(StatusBarTest, FadersAndSwitchAreBoundToTheFrameworkParameters)
{
    makeEditor(false);
    auto& in = *bar().getInputFader();
    auto& out = *bar().getOutputFader();
    EXPECT_EQ(in.label, "INP");
    EXPECT_EQ(out.label, "OUT");
    EXPECT_EQ(in.barColour.getARGB(), 0xff2c353eu);
    EXPECT_EQ(out.barColour.getARGB(), 0xff2c353eu);
    // The faders show the processor's own measurers, not copies: the pointers are equal.
    EXPECT_EQ(in.measurer.get(), processor->inputMeasurer.get());
    EXPECT_EQ(out.measurer.get(), processor->outputMeasurer.get());

    // A slider change with a synchronous notification reaches the parameter at once. The reverse
    // direction, from parameter to slider, arrives on a later turn, hence the polling below.
    in.slider->setValue(0.25, juce::sendNotificationSync);
    EXPECT_NEAR(processor->parameters.getParameter(cmn::keys::inLevel)->getValue(), 0.25f, 1e-6f);
    processor->parameters.getParameter(cmn::keys::outLevel)->setValueNotifyingHost(0.5f);
    EXPECT_TRUE(pumpUntil([&] { return std::abs(out.slider->getValue() - 0.5) < 1e-6; }));

    bar().getBypassSwitch()->setToggleState(true, juce::sendNotificationSync);
    // Switching on drives the bypass parameter above the normalised midpoint.
    EXPECT_GT(processor->parameters.getParameter(cmn::keys::bypass)->getValue(), 0.5f);
    EXPECT_EQ(bar().getBypassSwitch()->getButtonText(), "Bypass:");
}

TEST_F(StatusBarTest, SwitchDrawsTheFrameOfItsStateAndFadesWithADisabledParent)
{
    makeEditor(false);
    auto& sw = *bar().getBypassSwitch();
    // The text area is 1.25 times the rounded-up text width. The image starts 2 pixels after it
    // and 4 down, min(remaining width, 60) - 4 wide and 24 high. For example, with 41-pixel text
    // and a 123-pixel switch: text area 51, remaining 72, image at (53, 4, 56, 24).
    const auto textArea = juce::roundToInt(std::ceil(cmn::PluginLookAndFeel::getInstance()->regularFont.getStringWidthFloat("Bypass:")) * 1.25f);
    auto imageOf = [&] { return sw.createComponentSnapshot(sw.getLocalBounds(), false, 1.0f); };

    const auto off = imageOf();
    EXPECT_EQ(sw.lastImageArea, Rect(textArea + 2, 4, juce::jmin(sw.getWidth() - textArea, 60) - 4, 24));
    sw.setToggleState(true, juce::dontSendNotification);
    const auto on = imageOf();
    const auto probe = sw.lastImageArea.getCentre();
    // The image centre must change between the off and on states, showing each state has its own
    // frame.
    EXPECT_NE(off.getPixelAt(probe.x, probe.y).getARGB(), on.getPixelAt(probe.x, probe.y).getARGB());

    // Disabling the bar disables the switch as well, and the switch is then drawn with lower alpha
    // at the same point.
    bar().setEnabled(false);
    const auto faded = imageOf();
    EXPECT_FALSE(sw.isEnabled());
    EXPECT_LT(faded.getPixelAt(probe.x, probe.y).getAlpha(), on.getPixelAt(probe.x, probe.y).getAlpha());

    // With no text the text area is 0. At width 100, min(100, 60) - 4 gives the 56-pixel image at
    // x 2.
    StatusBar::StatusBarSwitch empty({}, cmn::loadImageResource(cmn::resid::bypassSwitchImage));
    empty.setSize(100, 30);
    empty.createComponentSnapshot(empty.getLocalBounds(), false, 1.0f);
    EXPECT_EQ(empty.lastImageArea, Rect(2, 4, 56, 24));
}

TEST_F(StatusBarTest, ProductSliderLabelAndTrack)
{
    makeEditor(false);
    auto& mix = installMix();
    // The label is 1.25 times the rounded-up bold width of the name. The slider fills the rest of
    // the 180-pixel product slot.
    const auto labelWidth = juce::roundToInt(
        std::ceil(cmn::PluginLookAndFeel::getInstance()->boldFont.getStringWidthFloat("Mix")) * 1.25);
    EXPECT_EQ(mix.getLabelWidth(), labelWidth);
    EXPECT_EQ(mix.getSlider().getBounds(), Rect(labelWidth, 0, 180 - labelWidth, 30));
    EXPECT_EQ(mix.labelColour.getARGB(), 0xfffcfcfcu);
    EXPECT_TRUE(mix.isOpaque());

    mix.getSlider().setRange(0.0, 100.0);
    mix.getSlider().setValue(50.0);
    const auto image = mix.createComponentSnapshot(mix.getLocalBounds(), true, 1.0f);
    // The track's top edge lies 3 pixels above the 30-pixel bar's centre line. Rows 12, 14 and 17
    // sample the edge, the fill and the thumb.
    const auto trackY = 15 - 3;
    // Track fill, darker top edge, and the thumb covering the middle.
    EXPECT_EQ(image.getPixelAt(labelWidth + 40, trackY + 2).getARGB(), 0xff2c353eu);
    EXPECT_EQ(image.getPixelAt(labelWidth + 40, trackY).getARGB(), 0xff1d2329u);
    EXPECT_EQ(image.getPixelAt(labelWidth + 40, trackY + 5).getARGB(), 0xff4f565eu);
    // A corner pixel shows the component's own opaque background.
    EXPECT_EQ(image.getPixelAt(2, 2).getARGB(), 0xff17212bu);

    // An empty name leaves no label, so the slider spans the whole component.
    StatusBar::StatusBarSlider unnamed(bar(), {});
    unnamed.setSize(120, 30);
    EXPECT_EQ(unnamed.getSlider().getBounds(), Rect(0, 0, 120, 30));
}

TEST_F(StatusBarTest, HostShowsAndHidesTheToolbarsInputMutedIndicator)
{
    auto& e = makeEditor(false);
    auto& button = e.getToolbar()->getInputMutedButton();
    // Showing the indicator makes the toolbar button visible at (1217, 2). Hiding it makes the
    // button invisible again.
    EXPECT_TRUE(cmn::host::isFrameworkEditor(&e));
    cmn::host::showInputMutedIndicator(&e, true);
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.getBounds(), Rect(1217, 2, 26, 26));
    cmn::host::showInputMutedIndicator(&e, false);
    EXPECT_FALSE(button.isVisible());

    // Other editors (and none) are left alone, and so is the framework editor's indicator.
    juce::GenericAudioProcessorEditor generic(*processor);
    generic.setSize(400, 300);
    EXPECT_FALSE(cmn::host::isFrameworkEditor(&generic));
    // Records each child's bounds and visibility, so any move or show by the helper would change
    // the result.
    const auto layoutOf = [](juce::Component& c) {
        juce::StringArray layout;
        for (auto* child : c.getChildren())
            layout.add(child->getBounds().toString() + (child->isVisible() ? " shown" : " hidden"));
        return layout;
    };
    const auto before = layoutOf(generic);
    ASSERT_FALSE(before.isEmpty());
    cmn::host::showInputMutedIndicator(&generic, true);
    cmn::host::showInputMutedIndicator(nullptr, true);
    EXPECT_EQ(layoutOf(generic), before);
    EXPECT_EQ(generic.getBounds(), Rect(0, 0, 400, 300));
    // The framework editor's button stays hidden although both calls asked to show an indicator.
    EXPECT_FALSE(button.isVisible());
}

} // namespace
} // namespace frametest
