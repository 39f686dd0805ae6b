#pragma once

#include <JuceHeader.h>

#include <memory>

#include "controls/strip/ControlImageStrip.h"

namespace cmn
{
class PluginProcessor;

/** Base of every film-strip control: it owns its strip and paints frame `frameIndex` of it, or
    solid blue when the strip, its image or a frame is missing. Every control can carry a
    tooltip. */
class ParamControlBase : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    /** Takes ownership of the strip (may be null); opaque exactly when there is none. */
    ParamControlBase (PluginProcessor& processor, ControlImageStrip* strip);
    ~ParamControlBase() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** Frames in the strip; 0 without a strip or image. */
    int getNumFrames() const { return strip != nullptr ? strip->getNumFrames() : 0; }
    /** True when the strip has a decoded image. */
    bool hasStripImage() const { return strip != nullptr && strip->getImage().isValid(); }

    PluginProcessor& processor;
    std::unique_ptr<ControlImageStrip> strip;
    int frameIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamControlBase)
};

} // namespace cmn
