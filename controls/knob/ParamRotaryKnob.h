#pragma once

#include <JuceHeader.h>

#include <memory>

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "controls/strip/ParamControlBase.h"

namespace cmn
{

/** A rotary knob bound to one parameter: it paints the film-strip frame of its value and shows
    the parameter's value text in a box below (or right of) the knob. Every drag, wheel move,
    typed value or double-click reaches the parameter as one change gesture. */
class ParamRotaryKnob : public ParamControlBase,
                        public juce::Slider::Listener
{
public:
    class KnobSlider;

    ParamRotaryKnob (PluginProcessor& processor, juce::RangedAudioParameter& parameter, ControlImageStrip* strip);
    ~ParamRotaryKnob() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    /** Where the value box goes for a strip's image bounds: below when the frame is offset at
        least as much vertically as horizontally, right otherwise; none without a strip. */
    static juce::Slider::TextEntryBoxPosition textBoxPositionFor (const ControlImageStrip* strip);

    /** Frame shown at a proportion of the knob's travel: frame 0 only at 0. */
    static int frameForProportion (float proportion, int numFrames);

    std::unique_ptr<KnobSlider> slider;
    /** Value text colour; transparent white means "not set". */
    juce::Colour textColour { juce::Colours::transparentWhite };
    /** Value text height; -1 means "not set". */
    float textHeight = -1.0f;
    juce::String paramID;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

/** The knob's slider: receives the mouse and paints the frame. */
class ParamRotaryKnob::KnobSlider : public juce::Slider
{
public:
    class KnobSliderLookAndFeel;

    KnobSlider (ParamRotaryKnob& owner, juce::Slider::TextEntryBoxPosition textBox);
    ~KnobSlider() override;

    void paint (juce::Graphics&) override;

    /** Index of the frame painted for the current value. */
    int getFrameIndex() const;

    ParamRotaryKnob& owner;
    std::unique_ptr<KnobSliderLookAndFeel> lookAndFeel;
};

/** Lays out and styles the knob's value box. */
class ParamRotaryKnob::KnobSlider::KnobSliderLookAndFeel : public PluginLookAndFeel
{
public:
    juce::Font getLabelFont (juce::Label&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
};

} // namespace cmn
