#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <memory>

#include "controls/spectrum/SpectrumPanel.h"
#include "product/editor/timeline/LevelMeterTimeline.h"

class SorvaneProcessor;
struct KneeCurve;

// The upper part of the main panel: the spectrum panel set up for the compressor. Its display
// shows no spectra but the input and output levels over time (the processor's analysers keep
// level history only); over them the plot draws, through the display's callbacks:
//  - the gain reduction over time on the GPU, from its own timeline, hanging from 0 dB;
//  - the normal engine's static transfer curve (input across, output down) on the software path;
//  - dashed threshold marks and a threshold label.
// The plot mask (showPlots) switches them: bit 0 input level, bit 1 output level, bit 2 gain
// reduction, bit 3 the transfer curve with its vertical marks. Easy mode draws neither the curve
// nor the marks.
//
// The main panel exposes it as SorvanePanel::PlotPanel; it sets showPlots and then calls
// applyShowPlots.
//
// Nothing here waits on the audio thread: the gain reduction, bypass and easy mode are read
// from atomics, and the transfer curve is evaluated on a copy of the engine's curve settings.
class SorvanePlotPanel : public cmn::SpectrumPanel,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public juce::AsyncUpdater,
                         public juce::ChangeListener
{
public:
    SorvanePlotPanel (cmn::PluginEditor& editor, juce::Render3DManager& renderer,
                      cmn::PluginProcessor& processor, int mask);
    ~SorvanePlotPanel() override;

    bool initPanel() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    // The processor's engine took new curve settings: the curve is built again at the next paint.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // Shows the display's input and output level curves by bits 0 and 1 of showPlots.
    void applyShowPlots();

    // The gain reduction the plot's timeline samples, in dB (0 or below): the running engine's,
    // 0 while the processor is unprepared, bypassed or at an unsupported rate. Any thread.
    float gainReductionValue() const;

    // "-18 dB", "+5 dB", "0 dB", "-17.5 dB".
    static juce::String thresholdLabel (float threshold);

    // Input level of transfer-curve point i (0 .. numCurvePoints - 1).
    static float curveInput (int index);
    static constexpr int numCurvePoints = 121;

    // Copies the engine's curve settings into `to` and builds its point table there, so the
    // static curve is evaluated without the lock that guards the engine's own table.
    static void copyCurveSettings (const KneeCurve& from, KneeCurve& to);

    static constexpr juce::uint32 grStrokeColour = 0xfff75555;
    static constexpr juce::uint32 grFillColour = 0x40f75555;
    static constexpr juce::uint32 transferCurveColour = 0x80008080;
    static constexpr juce::uint32 thresholdColour = 0x66ffffff;
    static constexpr juce::uint32 zeroDbColour = 0x1affffff;
    static constexpr juce::uint32 verticalGridColour = 0x1ac0c0c0;

    SorvaneProcessor* const processor;
    std::atomic<bool> normalMode { false };
    std::atomic<float> threshold { -144.0f };
    juce::Path curvePath;
    juce::Rectangle<int> curveArea;
    std::atomic<int> showPlots { 0 };
    std::unique_ptr<cmn::LevelMeterTimeline> grTimeline;

private:
    void paintPlot (cmn::SpectrumComp&, juce::Graphics&, const juce::Rectangle<int>& area);
    void renderPlot (cmn::SpectrumComp&, juce::NanoVGGraphicsContext&, const juce::Rectangle<int>& area);
    // Render thread: whether renderPlot would draw another picture than it drew last.
    bool plotNeedsFrame();
    void rebuildCurve (const juce::Rectangle<int>& area, float ppd);

    bool grDrawn = false;  // render thread: the last renderPlot showed the gain reduction
    std::atomic<float>* bypassValue = nullptr;
    std::atomic<float>* easyPowerValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvanePlotPanel)
};
