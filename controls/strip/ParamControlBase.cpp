/*
 * Paints the chosen frame of the strip's decoded image, else solid blue; it is opaque only without
 * a strip, since the blue then covers it.
 */
#include "controls/strip/ParamControlBase.h"

namespace cmn
{

ParamControlBase::ParamControlBase (PluginProcessor& p, ControlImageStrip* s)
    : processor (p), strip (s)
{
    setOpaque (strip == nullptr);
}

ParamControlBase::~ParamControlBase() = default;

void ParamControlBase::paint (juce::Graphics& g)
{
    if (hasStripImage() && frameIndex >= 0)
        strip->drawFrame (g, frameIndex, getLocalBounds().toFloat());
    else
        g.fillAll (juce::Colours::blue);
}

} // namespace cmn
