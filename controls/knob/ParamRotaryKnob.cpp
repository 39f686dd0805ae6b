/*
 * Builds a rotary knob that paints one frame of a film-strip image for its parameter's value, with
 * a value text box placed by the strip's image bounds. The owner creates a nested slider with its
 * own look-and-feel and ties it to the parameter through a slider attachment. The slider paints by
 * asking the owner for its strip and frame count, and the look-and-feel styles the box from the
 * owner's text colour and height. Teardown removes the listener and look-and-feel first, then the
 * attachment, then the slider.
 */
#include "controls/knob/ParamRotaryKnob.h"

#include "plugin_core/processor/PluginProcessor.h"

#include <cmath>

namespace cmn
{

juce::Slider::TextEntryBoxPosition ParamRotaryKnob::textBoxPositionFor (const ControlImageStrip* strip)
{
    if (strip == nullptr)
        return juce::Slider::NoTextBox;

    const auto& b = strip->imageBounds;
    // Image bounds at x = -4, y = 10 give 4 ≤ 10, so the box goes below; x = 12, y = 3 put it on
    // the right. A tie goes below.
    return std::abs (b.getX()) <= std::abs (b.getY()) ? juce::Slider::TextBoxBelow : juce::Slider::TextBoxRight;
}

int ParamRotaryKnob::frameForProportion (float proportion, int numFrames)
{
    if (numFrames <= 0)
        return -1;

    // Rounding up shows frame 1 or later for any value above the minimum: with 64 frames, 0.01
    // gives ceil(0.63) = 1 and 1.0 gives 63.
    return (int) std::ceil (proportion * (float) (numFrames - 1));
}

ParamRotaryKnob::ParamRotaryKnob (PluginProcessor& p, juce::RangedAudioParameter& parameter, ControlImageStrip* s)
    : ParamControlBase (p, s), paramID (parameter.paramID)
{
    // The text box position is fixed here from the strip given at construction.
    slider = std::make_unique<KnobSlider> (*this, textBoxPositionFor (strip.get()));
    slider->setPopupDisplayEnabled (false, false, nullptr);
    // The attachment is made only once the slider exists, since it binds the parameter to that
    // slider.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, paramID, *slider);

    addAndMakeVisible (*slider);
    // Keeps the slider behind any other children of the knob.
    slider->toBack();
    slider->addListener (this);
}

ParamRotaryKnob::~ParamRotaryKnob()
{
    slider->removeListener (this);
    slider->setLookAndFeel (nullptr);
    // The attachment goes before the slider because it still refers to the slider while it is
    // destroyed.
    attachment.reset();
    slider.reset();
}

void ParamRotaryKnob::resized()
{
    slider->setBounds (getLocalBounds());
}

//==============================================================================
ParamRotaryKnob::KnobSlider::KnobSlider (ParamRotaryKnob& o, juce::Slider::TextEntryBoxPosition textBox)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, textBox), owner (o)
{
    // The slider owns its look-and-feel; the destructor unsets it before the member is destroyed.
    lookAndFeel = std::make_unique<KnobSliderLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ParamRotaryKnob::KnobSlider::~KnobSlider()
{
    setLookAndFeel (nullptr);
}

int ParamRotaryKnob::KnobSlider::getFrameIndex() const
{
    // valueToProportionOfLength is not const in juce::Slider, hence the cast inside this const
    // method.
    const auto proportion = (float) const_cast<KnobSlider*> (this)->valueToProportionOfLength (getValue());
    return frameForProportion (proportion, owner.getNumFrames());
}

void ParamRotaryKnob::KnobSlider::paint (juce::Graphics& g)
{
    if (! owner.hasStripImage())
    {
        juce::Slider::paint (g);
        return;
    }

    // While enabled and hovered or dragged, the colour's alpha drops to 230 of 255.
    const bool faded = isEnabled() && isMouseOverOrDragging();
    g.setColour (juce::Colours::silver.withAlpha ((juce::uint8) (faded ? 230 : 255)));
    owner.strip->drawFrame (g, getFrameIndex(), getLocalBounds().toFloat());
}

//==============================================================================
juce::Font ParamRotaryKnob::KnobSlider::KnobSliderLookAndFeel::getLabelFont (juce::Label& label)
{
    // The label keeps the font it was given in createSliderTextBox.
    return label.getFont();
}

juce::Label* ParamRotaryKnob::KnobSlider::KnobSliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);
    label->setFont (regularFont);
    label->setBorderSize ({ 0, 0, 0, 0 });
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineWhenEditingColourId, outlineColour);

    if (auto* knobSlider = dynamic_cast<KnobSlider*> (&slider))
    {
        const auto& knob = knobSlider->owner;

        // Transparent white and heights of 0 or below mean "not set", and those leave the defaults
        // in place.
        if (knob.textColour != juce::Colours::transparentWhite)
            label->setColour (juce::Label::textColourId, knob.textColour);

        if (knob.textHeight > 0.0f)
            label->setFont (regularFont.withHeight (knob.textHeight));
    }

    label->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    return label;
}

juce::Slider::SliderLayout ParamRotaryKnob::KnobSlider::KnobSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    if (slider.getTextBoxPosition() != juce::Slider::TextBoxBelow)
        return PluginLookAndFeel::getSliderLayout (slider);

    // Three quarters of the standard box width, at most 15 pixels short of the knob's height.
    const auto w = slider.getWidth(), h = slider.getHeight();
    // Width 60, height 80, box 80×20: the box is round(0.75 × 60) = 45 wide and min(20, 65) = 20
    // high, at (7, 60); the knob gets 60×60.
    const auto boxWidth = juce::roundToInt (0.75 * juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), w)));
    const auto boxHeight = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), h - 15));

    juce::Slider::SliderLayout layout;
    layout.textBoxBounds = { (w - boxWidth) / 2, h - boxHeight, boxWidth, boxHeight };
    // Taking min with h keeps the knob's height from going below 0.
    layout.sliderBounds = { 0, 0, w, h - juce::jmin (h, boxHeight) };
    return layout;
}

} // namespace cmn
