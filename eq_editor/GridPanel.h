// The equaliser display's grid: a vertical line at each frequency label and minor frequency,
// and the seven level lines at fixed fractions of the inner height.
#pragma once

#include "eq_editor/Padding.h"
#include "eq_widgets/UIBase.h"
#include "engine/eq/ProEqController.h"

#include <JuceHeader.h>

namespace peq
{
class GridPanel : public juce::Component, public Padding<float>, public juce::AsyncUpdater
{
public:
    GridPanel(ProEqController<float>& controller, UIBase& style, const juce::Array<float>& levelFractions,
              const juce::StringArray& labels);
    ~GridPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override {}
    void handleAsyncUpdate() override { repaint(); }

    // x of every vertical line and y of every level line for the current size.
    juce::Array<float> frequencyLineXs() const;
    juce::Array<float> levelLineYs() const;

    const juce::Array<float>& getLabelPositions() const noexcept { return labelPositions; }
    const juce::Array<float>& getMinorPositions() const noexcept { return minorPositions; }

private:
    ProEqController<float>& controller;
    UIBase& style;
    std::pair<double, double> axis { 10.0, 22000.0 };
    juce::StringArray labels;
    juce::Array<float> labelPositions, minorPositions, levelFractions;

    JUCE_DECLARE_NON_COPYABLE(GridPanel)
};
} // namespace peq
