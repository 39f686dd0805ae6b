// The strip of frequency labels along the bottom of the equaliser display, each centred on its
// grid line.
#pragma once

#include "eq_editor/Padding.h"
#include "eq_widgets/UIBase.h"
#include "engine/eq/ProEqController.h"

#include <JuceHeader.h>

namespace peq
{
class FreqScalePanel : public juce::Component, public Padding<float>, public juce::AsyncUpdater
{
public:
    FreqScalePanel(ProEqController<float>& controller, UIBase& style, const juce::StringArray& labels);
    ~FreqScalePanel() override;

    void paint(juce::Graphics&) override;
    void resized() override {}
    void handleAsyncUpdate() override { repaint(); }

    // The box label i is centred in, for the current size.
    juce::Rectangle<float> labelBox(int index) const;
    juce::Font labelFont() const;

    const juce::Array<float>& getLabelPositions() const noexcept { return labelPositions; }

private:
    ProEqController<float>& controller;
    UIBase& style;
    std::pair<double, double> axis { 10.0, 22000.0 };
    juce::StringArray labels;
    juce::Array<float> labelPositions, minorPositions;

    JUCE_DECLARE_NON_COPYABLE(FreqScalePanel)
};
} // namespace peq
