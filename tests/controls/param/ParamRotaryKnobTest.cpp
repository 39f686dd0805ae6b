/*
 * Checks ParamRotaryKnob from outside: how a normalised value picks a frame of its film strip, how
 * its slider tracks a linear and a skewed parameter, how its value box is laid out and coloured,
 * how mouse gestures reach the processor, and how it paints with, without or under the mouse. Each
 * test binds a knob to "gain" or "ratio" of a ParamTestProcessor with a solid-colour strip. It
 * then reads the result from the slider, its look and feel, the processor's event string or a
 * snapshot.
 */
#include <gtest/gtest.h>

#include "controls/knob/ParamRotaryKnob.h"
#include "tests/controls/param/ParamTestProcessor.h"

using cmn::ParamRotaryKnob;
using namespace param_test;

TEST (ParamRotaryKnob, FrameIndexAcrossTheRangeOf127Frames)
{
    struct Case { float proportion; int frame; };
    // The expected frames follow proportion × (frames − 1) rounded up: 1e-6 × 126 gives frame 1,
    // so only an exact 0 shows frame 0, and 0.5 × 126 gives 63; 125/126 stays on 125 until the
    // proportion passes it.
    const Case cases[] = {
        { 0.0f, 0 }, { 1e-6f, 1 }, { 1.0f / 126.0f, 1 }, { 0.5f, 63 }, { 125.0f / 126.0f, 125 },
        { 125.0f / 126.0f + 1e-4f, 126 }, { 1.0f, 126 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ParamRotaryKnob::frameForProportion (c.proportion, 127), c.frame) << c.proportion;
    // With zero frames the result is -1, and a single frame is frame 0 whatever the proportion.
    EXPECT_EQ (ParamRotaryKnob::frameForProportion (0.7f, 0), -1) << "no frames, nothing to draw";
    EXPECT_EQ (ParamRotaryKnob::frameForProportion (0.7f, 1), 0);
}

TEST (ParamRotaryKnob, FrameFollowsTheParameterAndItsSkew)
{
    ParamTestProcessor processor;
    for (const char* id : { "gain", "ratio" })
    {
        SCOPED_TRACE (id);
        auto& param = processor.param (id);
        ParamRotaryKnob knob (processor, param, solidStrip (127));
        knob.setSize (80, 100);
        auto& slider = *knob.slider;
        const auto range = param.getNormalisableRange();

        // For "ratio" (1 to 20) the -18 is skipped, while "gain" (-60 to 12) keeps all six values.
        for (const float v : { range.start, range.start + 0.01f, 2.0f, 4.0f, -18.0f, range.end })
        {
            // juce::Range::contains excludes its end, so the range's end is let through
            // explicitly.
            if (! range.getRange().contains (v) && v != range.end)
                continue;
            param.setValueNotifyingHost (param.convertTo0to1 (v));
            EXPECT_FLOAT_EQ ((float) slider.getValue(), range.snapToLegalValue (v)) << "follows the parameter";
            // The frame is the normalised value, skew included, times 126 and rounded up, the rule
            // frameForProportion uses.
            EXPECT_EQ (slider.getFrameIndex(), (int) std::ceil (param.convertTo0to1 (v) * 126.0f)) << v;
        }

        param.setValueNotifyingHost (0.0f);
        EXPECT_EQ (slider.getFrameIndex(), 0);
        param.setValueNotifyingHost (1.0f);
        EXPECT_EQ (slider.getFrameIndex(), 126);
    }

    // The skewed knob's frame is not the raw value's share of the range.
    auto& ratio = processor.param ("ratio");
    ParamRotaryKnob knob (processor, ratio, solidStrip (127));
    ratio.setValueNotifyingHost (ratio.convertTo0to1 (4.0f));
    // The "ratio" range is skewed so that 4 normalises to 0.5, and 0.5 × 126 gives frame 63, far
    // from 4's raw share of 1 to 20.
    EXPECT_EQ (knob.slider->getFrameIndex(), 63) << "4 is the skewed range's centre";
}

TEST (ParamRotaryKnob, ValueBoxBelowIsThreeQuartersWideAndCentred)
{
    ParamTestProcessor processor;
    ParamRotaryKnob knob (processor, processor.param ("gain"), solidStrip (127, { 5, -15, 128, 128 }));
    ASSERT_EQ (knob.slider->getTextBoxPosition(), juce::Slider::TextBoxBelow);

    struct Case { int w, h; juce::Rectangle<int> box; };
    // The box is 0.75 of the knob's width capped at 80, rounded and centred, e.g. 73 × 0.75 =
    // 54.75 → 55 at x (73 − 55) / 2 = 9; its height is 20 but no more than the knob's height less
    // 15, so 30 gives 15 and 10 gives 0.
    const Case cases[] = {
        { 73, 90, { 9, 70, 55, 20 } },   // 0.75 x 73 = 54.75
        { 80, 90, { 10, 70, 60, 20 } },
        { 120, 90, { 30, 70, 60, 20 } }, // the box is never wider than JUCE's 80, times 0.75
        { 60, 30, { 7, 15, 45, 15 } },   // at most 15 pixels short of the height
        { 60, 10, { 7, 10, 45, 0 } },
    };
    for (const auto& c : cases)
    {
        knob.setSize (c.w, c.h);
        const auto layout = knob.slider->lookAndFeel->getSliderLayout (*knob.slider);
        EXPECT_EQ (layout.textBoxBounds, c.box) << c.w << " x " << c.h;
        // The dial takes the whole width and the height the box leaves above it.
        EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, c.w, c.h - c.box.getHeight()));
        EXPECT_EQ (knob.slider->getBounds(), knob.getLocalBounds());
    }

    struct Placement { juce::Rectangle<int> imageBounds; juce::Slider::TextEntryBoxPosition position; };
    // Image bounds shifted up put the box below, shifted left put it to the right, unshifted
    // bounds keep it below, and a null strip gives no box.
    for (const auto& p : { Placement { { 3, -15, 125, 125 }, juce::Slider::TextBoxBelow },
                           Placement { { -15, 3, 125, 125 }, juce::Slider::TextBoxRight },
                           Placement { { 0, 0, 10, 10 }, juce::Slider::TextBoxBelow } })
    {
        cmn::ControlImageStrip strip (7, {}, p.imageBounds);
        EXPECT_EQ (ParamRotaryKnob::textBoxPositionFor (&strip), p.position);
    }
    EXPECT_EQ (ParamRotaryKnob::textBoxPositionFor (nullptr), juce::Slider::NoTextBox);
}

TEST (ParamRotaryKnob, ValueTextTakesTheColourAndHeightSet)
{
    ParamTestProcessor processor;
    ParamRotaryKnob knob (processor, processor.param ("gain"), solidStrip (127));
    knob.setSize (80, 100);

    const auto valueBox = [&]
    {
        for (auto* child : knob.slider->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return static_cast<juce::Label*> (nullptr);
    };

    auto* box = valueBox();
    ASSERT_NE (box, nullptr);
    const auto& regular = knob.slider->lookAndFeel->regularFont;
    EXPECT_EQ (box->getFont().getHeight(), regular.getHeight());
    // With no textColour set, the label takes the slider's text box colour.
    EXPECT_EQ (box->findColour (juce::Label::textColourId), knob.slider->findColour (juce::Slider::textBoxTextColourId))
        << "without a colour the scheme's text colour";
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (box->getText(), processor.param ("gain").getCurrentValueAsText());

    knob.textColour = juce::Colour (0xff81b1ff);
    knob.textHeight = 14.0f;
    // JUCE's Slider rebuilds its value box when its look and feel changes, so the box is looked up
    // again afterwards.
    knob.slider->lookAndFeelChanged();
    box = valueBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xff81b1ff));
    EXPECT_EQ (box->getFont().getHeight(), 14.0f);
    // The look and feel hands back the label's own font, so the 14-pixel height is what gets
    // drawn.
    EXPECT_EQ (knob.slider->lookAndFeel->getLabelFont (*box).getHeight(), 14.0f) << "the label's own font is drawn";
}

TEST (ParamRotaryKnob, EveryGestureReachesTheParameterAsOneBeginEndPair)
{
    ParamTestProcessor processor;
    auto& gain = processor.param ("gain");
    ParamRotaryKnob knob (processor, gain, solidStrip (127));
    knob.setSize (80, 100);
    auto& slider = *knob.slider;
    const auto start = gain.getValue();

    // A drag upwards raises the value.
    processor.events.clear();
    slider.mouseDown (mouseAt (slider, { 40, 40 }, juce::ModifierKeys::leftButtonModifier));
    slider.mouseDrag (mouseAt (slider, { 40, 20 }, juce::ModifierKeys::leftButtonModifier));
    slider.mouseDrag (mouseAt (slider, { 40, 10 }, juce::ModifierKeys::leftButtonModifier));
    slider.mouseUp (mouseAt (slider, { 40, 10 }, {}));
    EXPECT_GT (gain.getValue(), start);
    EXPECT_EQ (processor.events.front(), '+');
    EXPECT_EQ (processor.events.back(), '-');
    // Though the drag changes the value many times, there is exactly one gesture start, first, and
    // its end, last.
    EXPECT_EQ (std::count (processor.events.begin(), processor.events.end(), '+'), 1) << processor.events;

    // A double-click returns to the default within a gesture.
    processor.events.clear();
    // The default of "gain" is -18 dB; the reset is one change inside one gesture.
    slider.mouseDoubleClick (mouseAt (slider, { 40, 40 }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FLOAT_EQ (gain.convertFrom0to1 (gain.getValue()), -18.0f);
    EXPECT_EQ (processor.events, "+=-");

    // The wheel, too.
    processor.events.clear();
    // Fields are deltaX, deltaY, isReversed, isSmooth, isInertial: half a step up on the vertical
    // wheel, moving the value above the -18 the double-click left.
    juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
    slider.mouseWheelMove (mouseAt (slider, { 40, 40 }, {}), wheel);
    EXPECT_EQ (processor.events, "+=-");
    EXPECT_GT (gain.convertFrom0to1 (gain.getValue()), -18.0f);
}

TEST (ParamRotaryKnob, PaintsItsFrameOrAStandardSliderWithoutAnImage)
{
    ParamTestProcessor processor;
    auto& gain = processor.param ("gain");
    ParamRotaryKnob knob (processor, gain, solidStrip (127));
    knob.setSize (40, 60);
    // Value 1 selects the last frame, 126.
    gain.setValueNotifyingHost (1.0f);

    const auto top = [&] { return knob.createComponentSnapshot ({ 0, 0, 40, 30 }).getPixelAt (20, 10); };
    EXPECT_EQ (top().getARGB(), strip_test::frameColour (126).getARGB());

    // Under the mouse the frame fades to alpha 230, unless the knob is disabled.
    hover (knob, { 20.0f, 10.0f });
    ASSERT_TRUE (knob.slider->isMouseOverOrDragging());
    expectFadedTo230 (top(), strip_test::frameColour (126));
    knob.setEnabled (false);
    EXPECT_EQ (top().getARGB(), strip_test::frameColour (126).getARGB()) << "a disabled knob is drawn at full alpha";

    // A strip without an image: a standard rotary slider, with a value box.
    ParamRotaryKnob plain (processor, gain, new cmn::ControlImageStrip (2, {}, { 0, 0, 10, 10 }));
    plain.setSize (60, 80);
    EXPECT_FALSE (plain.hasStripImage());
    EXPECT_EQ (plain.slider->getTextBoxPosition(), juce::Slider::TextBoxBelow);
    const auto image = plain.createComponentSnapshot (plain.getLocalBounds());
    int drawn = 0;
    // Only the top 50 rows are counted, above the value box at the bottom of the 80-pixel knob.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (drawn, 100) << "the look and feel draws the rotary slider";

    // Without a strip there is no value box and the knob reports itself opaque.
    ParamRotaryKnob noStrip (processor, gain, nullptr);
    EXPECT_EQ (noStrip.slider->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (noStrip.isOpaque());
}
