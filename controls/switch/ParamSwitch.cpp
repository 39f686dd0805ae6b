/*
 * Builds a switch from a transparent toggle button that fills the control and is tied to the
 * parameter by a button attachment. The button paints frame 1 or frame 0 of the owner's strip
 * according to its toggle state.
 */
#include "controls/switch/ParamSwitch.h"

#include "plugin_core/processor/PluginProcessor.h"

namespace cmn
{

ParamSwitch::ParamSwitch (PluginProcessor& p, juce::RangedAudioParameter& parameter, ControlImageStrip* s)
    : ParamControlBase (p, s), paramID (parameter.paramID)
{
    button = std::make_unique<SwitchButton> (*this, paramID);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, paramID, *button);
    addAndMakeVisible (*button);
    button->toBack();
}

ParamSwitch::~ParamSwitch()
{
    // The attachment refers to the button, so it is destroyed first.
    attachment.reset();
    button.reset();
}

void ParamSwitch::setTooltip (const juce::String& newTooltip)
{
    ParamControlBase::setTooltip (newTooltip);

    if (button != nullptr)
        button->setTooltip (newTooltip);
}

void ParamSwitch::resized()
{
    button->setBounds (getLocalBounds());
}

ParamSwitch::SwitchButton::SwitchButton (ParamSwitch& o, const juce::String& name)
    : juce::Button (name), owner (o)
{
    setClickingTogglesState (true);
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ParamSwitch::SwitchButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    if (! owner.hasStripImage())
        return;

    // Hovering draws the frame at slightly lower opacity.
    g.setColour (juce::Colours::silver.withAlpha ((juce::uint8) (highlighted ? 230 : 255)));
    owner.strip->drawFrame (g, getToggleState() ? 1 : 0, getLocalBounds().toFloat());
}

} // namespace cmn
