// The lower part of the main panel, everything about the detector signal. Left to right: the
// column of side-chain controls, the level meter of the side chain entering its equaliser, the
// equaliser display, the level meter after the equaliser and the gain-reduction meter. A click
// on the strip above any meter switches numeric read-outs of the three meters on or off.
//
// The audition toggle drives the processor's audition flag: while it is lit the compressor
// puts the detector signal out instead of the compressed one. It starts off with every panel
// and switches audition off again when the panel goes.
#pragma once

#include "controls/meter/MeterEditor.h"
#include "eq_editor/ProEqPanel.h"
#include "eq_widgets/LinearSlider.h"
#include "eq_widgets/PathButton.h"
#include "eq_widgets/RegularCombobox.h"
#include "eq_widgets/SwitchButton.h"
#include "eq_widgets/TextLabel.h"
#include "eq_widgets/UIBase.h"

#include <JuceHeader.h>
#include <array>
#include <memory>
#include <vector>

namespace cmn
{
class PluginEditor;
}
class SorvaneProcessor;

class SideChainPanel : public juce::Component, public juce::Timer
{
public:
    class ControlsPanel;

    enum MeterIndex { inputMeter = 0, outputMeter = 1, gainReductionMeter = 2, numMeters = 3 };

    struct MeterRecord
    {
        std::unique_ptr<mtr::MeterEditor> meter;
        juce::Rectangle<int> readoutArea;
        juce::String readoutText;
    };

    static constexpr int readoutIntervalMs = 250;
    static constexpr juce::uint32 topLineColour = 0xbf747175;
    static constexpr juce::uint32 readoutColour = 0xff747175;

    explicit SideChainPanel(cmn::PluginEditor& editor);
    ~SideChainPanel() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // The style shared by the equaliser display and the controls; the main panel reads its
    // colour-scheme index and base size.
    peq::UIBase& getStyle() noexcept { return style; }
    peq::ProEqPanel* getEqPanel() const noexcept { return eqPanel.get(); }
    ControlsPanel& getControlsPanel() const noexcept { return *controlsPanel; }
    const MeterRecord& getMeter(int index) const noexcept { return meters[(size_t) index]; }
    cmn::PluginEditor& getEditor() const noexcept { return editor; }
    SorvaneProcessor* getProcessor() const noexcept { return processor; }

    // Whether the read-outs are on (their timer runs).
    bool areReadoutsOn() const { return isTimerRunning(); }

    // A level as its read-out shows it: one decimal place.
    static juce::String readoutTextFor(float decibels);

private:
    cmn::PluginEditor& editor;
    SorvaneProcessor* processor;
    peq::UIBase style;
    std::unique_ptr<peq::ProEqPanel> eqPanel;
    std::unique_ptr<ControlsPanel> controlsPanel;
    std::array<MeterRecord, numMeters> meters;

    JUCE_DECLARE_NON_COPYABLE(SideChainPanel)
};

// The column of side-chain controls: the internal/external input switch (only in a plug-in
// host), the side-chain level with its scale, the audition toggle, the processing mode and the
// channel link with its scale, under the caption "Side Chain".
class SideChainPanel::ControlsPanel : public juce::Component
{
public:
    static constexpr juce::uint32 bottomLineColour = 0x40747175;
    static constexpr int captionHeight = 26;

    ControlsPanel(SideChainPanel& owner, peq::UIBase& style);
    ~ControlsPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // Binds a slider to a parameter of the processor's tree; nothing without that parameter.
    void attachSlider(juce::Slider& slider, const juce::String& parameterId);

    int getCaptionTop() const noexcept { return captionTop; }

    std::unique_ptr<peq::SwitchButton> inputSwitch;
    std::unique_ptr<peq::LinearSlider> levelSlider;
    std::unique_ptr<peq::LinearSliderLabel> levelScale;
    std::unique_ptr<peq::LinearSlider> linkSlider;
    std::unique_ptr<peq::LinearSliderLabel> linkScale;
    std::unique_ptr<peq::PathButton> auditionButton;
    std::unique_ptr<peq::RegularCombobox> processingBox;
    std::unique_ptr<peq::LinearSliderLabel> processingLabel;

private:
    juce::AudioProcessorValueTreeState* parameterTree() const;

    int captionTop = 0;
    SideChainPanel& owner;
    peq::UIBase* style;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> boxAttachments;

    JUCE_DECLARE_NON_COPYABLE(ControlsPanel)
};
