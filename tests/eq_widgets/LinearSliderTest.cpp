/*
 * Tests LinearSlider, which wraps an inner juce slider, a value label and a caption label. On
 * hover the value text replaces the caption, and on exit the two cross-fade back, timed by a clock
 * the slider is given. The fixture passes that clock as a lambda over its own now field. Tests
 * then move now and call animator.processFrame by hand, so each frame's opacities can be checked
 * exactly.
 */
#include "eq_widgets/LinearSlider.h"
#include "tests/eq_widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace linear_slider_test
{
// The range is widened to ±100000 so that values such as 25000 in the text cases are not clamped.
struct SliderFixture : ::testing::Test
{
    std::unique_ptr<peq::UIBase> style = productStyle();
    double now = 1000.0;
    peq::LinearSlider slider { "Level", *style, [this] { return now; } };

    SliderFixture()
    {
        slider.setBounds(0, 0, 120, 20);
        slider.slider.setRange(-100000.0, 100000.0, 0.0);
    }

    // Both opacities are read from the labels' look-and-feels, which is where the fade writes
    // them.
    float valueOpacity() { return slider.valueLabel.getLabelLookAndFeel().textOpacity.load(); }
    float captionOpacity() { return slider.captionLabel.getLabelLookAndFeel().textOpacity.load(); }

    // The parameter text is fixed whatever the value, so each case controls exactly what
    // formatValueText starts from.
    juce::String textFor(double value, const juce::String& parameterText, int mode)
    {
        slider.slider.textFromValueFunction = [parameterText](double) { return parameterText; };
        slider.slider.setValue(value, juce::dontSendNotification);
        slider.setValueTextMode(mode);
        return slider.formatValueText(slider.slider);
    }
};
} // namespace linear_slider_test
using namespace linear_slider_test;

TEST_F(SliderFixture, ValueTextInDecibelAndPlainModes)
{
    struct Case
    {
        double value;
        const char* parameterText;
        int mode;
        const char* expected;
    };
    // In decibel mode a positive value gets a leading "+" and " dB" is added only when missing, so
    // "+4.0 DB" is kept as it is. Plain mode drops trailing zeros and uses a K suffix from 10000
    // upward.
    const Case cases[] {
        { 3.0, "3.0 dB", peq::LinearSlider::decibelMode, "+3.0 dB" },
        { 3.0, "3.0", peq::LinearSlider::decibelMode, "+3.0 dB" },
        { 0.0, "0.0", peq::LinearSlider::decibelMode, "0.0 dB" },
        { -2.0, "-2.0", peq::LinearSlider::decibelMode, "-2.0 dB" },
        { 4.0, "+4.0 DB", peq::LinearSlider::decibelMode, "+4.0 DB" },
        { 12.345, "12.345", 0, "12.34" },
        { 25.0, "25.00", 0, "25" },
        { 1234.0, "1234", 0, "1234" },
        { 25000.0, "25000", 0, "25K" },
        { 10000.0, "10000", 0, "10K" },
        { 12345.0, "12345", 0, "12.3K" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(textFor(c.value, c.parameterText, c.mode), juce::String(c.expected)) << c.value << " " << c.mode;

    // A set valueFormatter takes over from both modes: the mode-based result "+3.0 dB" is replaced
    // by "<3>".
    slider.valueFormatter = [](double v) { return "<" + juce::String(v) + ">"; };
    EXPECT_EQ(textFor(3.0, "3.0", peq::LinearSlider::decibelMode), "<3>");
}

TEST_F(SliderFixture, HoverShowsTheValueAndTheFadeFollowsTheClock)
{
    EXPECT_EQ(valueOpacity(), 0.0f);
    EXPECT_EQ(captionOpacity(), 1.0f);

    slider.slider.textFromValueFunction = [](double v) { return juce::String(v, 1); };
    slider.slider.setValue(7.0, juce::dontSendNotification);
    slider.mouseEnter(mouseEvent(slider, { 10.0f, 10.0f }));
    EXPECT_EQ(valueOpacity(), 1.0f);
    EXPECT_EQ(captionOpacity(), 0.0f);
    EXPECT_EQ(slider.valueLabel.getText(), "7"); // plain mode: the value's own short form

    slider.mouseExit(mouseEvent(slider, { 200.0f, 10.0f }));
    ASSERT_TRUE(slider.animator.isAnimating(peq::LinearSlider::fadeAnimationId));
    EXPECT_EQ(slider.animator.getFramesPerSecond(), 30);

    // The value text stays for a third of a second, then cross-fades to the caption.
    struct Step
    {
        double atMs;
        float value, caption;
    };
    // The expected values fit a hold of 1/3 s followed by a linear fade over 2/3 s. At 500 ms: 1 -
    // (500 - 333.3) / 666.7 = 0.75; at 800 ms: 1 - 466.7 / 666.7 = 0.3.
    for (const auto& s : { Step { 0.0, 1.0f, 0.0f }, Step { 300.0, 1.0f, 0.0f }, Step { 500.0, 0.75f, 0.25f },
                           Step { 800.0, 0.3f, 0.7f }, Step { 1000.0, 0.0f, 1.0f } })
    {
        now = 1000.0 + s.atMs;
        slider.animator.processFrame();
        EXPECT_NEAR(valueOpacity(), s.value, 1e-5) << s.atMs;
        EXPECT_NEAR(captionOpacity(), s.caption, 1e-5) << s.atMs;
    }
    // Once the fade ends, the animation is removed and the animator's timer stops.
    EXPECT_FALSE(slider.animator.isAnimating(peq::LinearSlider::fadeAnimationId));
    EXPECT_FALSE(slider.animator.isTimerRunning());
}

TEST_F(SliderFixture, ASecondExitKeepsTheFadeAndAnEnterCancelsIt)
{
    slider.mouseEnter(mouseEvent(slider, { 10.0f, 10.0f }));
    slider.mouseExit(mouseEvent(slider, { 200.0f, 10.0f }));
    now += 500.0;
    slider.animator.processFrame();
    // A second exit leaves the running fade alone. At 600 ms after the first exit the value is 1 -
    // (600 - 333.3) / 666.7 = 0.6, which shows the start time was not reset.
    slider.mouseExit(mouseEvent(slider, { 200.0f, 10.0f })); // not restarted
    EXPECT_EQ(slider.animator.getNumAnimations(), 1);
    now += 100.0;
    slider.animator.processFrame();
    EXPECT_NEAR(valueOpacity(), 0.6f, 1e-5);

    slider.mouseEnter(mouseEvent(slider, { 10.0f, 10.0f }));
    EXPECT_EQ(slider.animator.getNumAnimations(), 0);
    EXPECT_EQ(valueOpacity(), 1.0f); // cancelled where it was, not moved to its end
    EXPECT_EQ(captionOpacity(), 0.0f);
    now += 1000.0;
    // A full second later no fade has resumed, so the enter left nothing pending.
    slider.animator.processFrame();
    EXPECT_EQ(valueOpacity(), 1.0f);
}

TEST_F(SliderFixture, MouseEventsReachTheInnerSlider)
{
    slider.slider.setRange(0.0, 100.0, 0.0);
    slider.slider.setValue(0.0, juce::dontSendNotification);
    slider.slider.textFromValueFunction = [](double v) { return juce::String(juce::roundToInt(v)); };
    slider.mouseDown(mouseEvent(slider, { 90.0f, 10.0f }));
    slider.mouseUp(mouseEvent(slider, { 90.0f, 10.0f }));
    // In absolute drag mode a click at x = 90 of 120 maps to about 90 / 120 * 100 = 75. The
    // tolerance of 1 allows for the inner slider's edge inset.
    EXPECT_NEAR(slider.slider.getValue(), 75.0, 1.0); // absolute drag mode: click position
    EXPECT_EQ(slider.valueLabel.getText(), "75");

    // A click on the caption lands on the slider itself: the labels take no clicks.
    slider.setVisible(true);
    // The point falls on the caption, yet the slider itself is returned because the labels take no
    // clicks.
    EXPECT_EQ(slider.getComponentAt(60, 10), &slider);
}

TEST_F(SliderFixture, BarAlphaAndBarWidth)
{
    // The bar alpha depends on the style and the second argument: 0xbf or 0xff for the product
    // style, 0x99 or 0xbf for a UIBase(0, 18.0f).
    EXPECT_EQ(peq::LinearSlider::LinearSliderLookAndFeel::barAlpha(*style, false), 0xbf);
    EXPECT_EQ(peq::LinearSlider::LinearSliderLookAndFeel::barAlpha(*style, true), 0xff);
    peq::UIBase initial(0, 18.0f);
    EXPECT_EQ(peq::LinearSlider::LinearSliderLookAndFeel::barAlpha(initial, false), 0x99);
    EXPECT_EQ(peq::LinearSlider::LinearSliderLookAndFeel::barAlpha(initial, true), 0xbf);

    // At the minimum no bar shows: the track's pressed fill is all there is.
    slider.setBounds(0, 0, 200, 40);
    slider.slider.setRange(0.0, 1.0, 0.0);
    slider.slider.setValue(0.0, juce::dontSendNotification);
    auto image = snapshot(slider);
    EXPECT_LT(image.getPixelAt(20, 20).getRed(), 0x30);

    // At the maximum the bar ends one outline width before the right edge.
    slider.slider.setValue(1.0, juce::dontSendNotification);
    image = snapshot(slider);
    const auto bar = image.getPixelAt(20, 10);
    EXPECT_GT(bar.getBlue(), 0x60);
    // The last column is not bar-coloured, because the bar stops one outline width short of the
    // right edge.
    EXPECT_LT(image.getPixelAt(199, 20).getBlue(), 0x40);
}
