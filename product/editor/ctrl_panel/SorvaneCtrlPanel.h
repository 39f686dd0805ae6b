#pragma once

#include <JuceHeader.h>

#include "editor_frame/control_panel/PluginControlPanel.h"
#include "plugin_core/processor/FlaggedAsyncUpdater.h"

namespace cmn
{
class ParamControlBase;
class ParamControlStatic;
class ParamRotaryKnob;
} // namespace cmn

// The compressor's knob panel: the product's background picture with film-strip knobs and
// switches bound to the compressor's parameters, a compressor-mode lamp and an easy-mode lamp.
// The normal-mode controls are usable only while the compressor runs in normal mode, the
// sensitivity knob only in easy mode; "bypass" and "easy_power" decide, and the lamps show it.
// Parameter changes may arrive on any thread: they only mark the states dirty, and the message
// thread applies them once per burst.
class SorvaneCtrlPanel : public cmn::PluginControlPanel,
                         public juce::Slider::Listener,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public FlaggedAsyncUpdater
{
public:
    explicit SorvaneCtrlPanel(cmn::PluginEditor& editor, const Clock& clock = {});
    ~SorvaneCtrlPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    void createControls() override;
    // The panel has no pop-up menu.
    void showContextMenu() override {}

    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}

    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    // Sets the lamps and the enabled states from the current "bypass" and "easy_power".
    void updateControlStates();

    // Where the seasonal artwork goes: a 40 x 40 square 2 px from the top and right edges.
    juce::Rectangle<float> seasonalArtworkArea() const;

    // The control made for a parameter, or null.
    cmn::ParamControlBase* findControl(const juce::String& parameterID) const;

    const juce::StringArray listenedIds { "bypass", "easy_power" };
    juce::Array<cmn::ParamControlBase*> easyControls;
    cmn::ParamControlStatic* easyLamp = nullptr;
    cmn::ParamControlStatic* modeLamp = nullptr;
    juce::Array<cmn::ParamControlBase*> normalControls;
    cmn::ParamRotaryKnob* makeUpKnob = nullptr;
    std::atomic<bool> statesDirty { false };

    static constexpr juce::uint32 knobValueColour = 0xff81b1ff;
    static constexpr float knobValueFontHeight = 14.0f;

private:
    juce::HashMap<juce::String, cmn::ParamControlBase*> controlsById;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvaneCtrlPanel)
};
