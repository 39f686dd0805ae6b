// One band's layer of the equaliser display: its response curve, a translucent fill while it is
// selected or hovered, and a marker line at its frequency. Parameter listeners only store values
// and trigger an update; everything that touches the component runs on the message thread.
#pragma once

#include "eq_editor/FlaggedAsyncUpdater.h"
#include "eq_editor/Padding.h"
#include "eq_widgets/UIBase.h"
#include "engine/eq/ProEqController.h"

#include <JuceHeader.h>
#include <array>
#include <atomic>

namespace peq
{
class BandPanel : public juce::Component,
                  public Padding<float>,
                  public juce::AudioProcessorValueTreeState::Listener,
                  public FlaggedAsyncUpdater
{
public:
    BandPanel(unsigned long bandIndex, ProEqController<float>& controller, UIBase& style);
    ~BandPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    // Rebuilds the curve and the fill from the display filter's response.
    void updateBandPaths();

    // Rebuilds the path from 800 levels in dB on the display grid, for the current size.
    void buildResponsePath(juce::Path& path, const float* levels) const;

    void setMaximumDb(float db);

    // Stroke width of the curve and fill colour for the current state (transparent when none).
    float curveThickness() const;
    juce::Colour fillColour() const;
    // The marker's x and its two ends' y; false for a type without a marker.
    bool markerLine(juce::Line<float>& line) const;

    juce::Path copyCurve() const;
    juce::Path copyFill() const;

    std::atomic<float> maximumDb { 30.0f };
    std::atomic<bool> selected { false }, powered { false }, highlighted { false }, used { false };

private:
    BandFilter& displayFilter() const;
    juce::String bandParameterID(const char* name) const;

    const unsigned long bandIndex;
    ProEqController<float>& controller;
    UIBase& style;
    juce::CriticalSection curveLock, fillLock;
    juce::Path curve, fill;
    juce::StringArray listenedIDs;

    JUCE_DECLARE_NON_COPYABLE(BandPanel)
};
} // namespace peq
