// The knee strip of the main panel: a "Knee:" caption and three sliders for the normal engine's
// knee depth, slope and range. The main panel shows it while the transfer curve is shown and
// easy mode is off.
#pragma once

#include "eq_widgets/LinearSlider.h"
#include "eq_widgets/UIBase.h"

#include <JuceHeader.h>
#include <array>
#include <memory>

namespace cmn
{
class PluginEditor;
}
class SorvaneProcessor;

class AdvParamsPanel : public juce::Component
{
public:
    static constexpr int numSliders = 3;

    explicit AdvParamsPanel(cmn::PluginEditor& editor);
    ~AdvParamsPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // The caption's box for a panel of the given size and caption zone.
    static juce::Rectangle<float> captionBox(int width, int height, int captionWidth);

    int getCaptionWidth() const noexcept { return captionWidth; }
    cmn::PluginEditor& getEditor() const noexcept { return editor; }
    SorvaneProcessor* getProcessor() const noexcept { return processor; }
    peq::UIBase& getStyle() noexcept { return style; }
    // Depth, slope and range, in that order.
    peq::LinearSlider& getSlider(int index) noexcept { return *sliders[(size_t) index]; }

private:
    int captionWidth = 60;
    cmn::PluginEditor& editor;
    SorvaneProcessor* processor;
    peq::UIBase style;
    std::array<std::unique_ptr<peq::LinearSlider>, numSliders> sliders;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE(AdvParamsPanel)
};
