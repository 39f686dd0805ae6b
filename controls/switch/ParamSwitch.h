#pragma once

#include <JuceHeader.h>

#include <memory>

#include "controls/strip/ParamControlBase.h"

namespace cmn
{

/** An on/off switch bound to one two-state parameter, drawn from a two-frame strip (frame 0
    off, frame 1 on). A click writes the parameter as one complete change gesture; changes made
    elsewhere turn the switch without a click. */
class ParamSwitch : public ParamControlBase
{
public:
    class SwitchButton;

    ParamSwitch (PluginProcessor& processor, juce::RangedAudioParameter& parameter, ControlImageStrip* strip);
    ~ParamSwitch() override;

    /** The switch's tooltip, also shown over its button. */
    void setTooltip (const juce::String& newTooltip) override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    std::unique_ptr<SwitchButton> button;
    juce::String paramID;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};

class ParamSwitch::SwitchButton : public juce::Button
{
public:
    SwitchButton (ParamSwitch& owner, const juce::String& name);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    ParamSwitch& owner;
};

} // namespace cmn
