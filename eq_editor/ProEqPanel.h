// The side-chain equaliser's display: a stack of layers of the plotting area (analyser spectra,
// grid, band curves, summed curves) over a strip of frequency labels. The panel draws the
// analyser spectra through NanoVG on the render thread, beneath the painted layers, and hands
// the "maximum_db" range to the layers that draw levels. The overlay on top takes the mouse.
#pragma once

#include "eq_editor/BandPanel.h"
#include "eq_editor/FftAnalyzerPanel.h"
#include "eq_editor/FreqScalePanel.h"
#include "eq_editor/GridPanel.h"
#include "eq_editor/OverlayPanel.h"
#include "eq_editor/Padding.h"
#include "eq_editor/ResponcesPanel.h"
#include "eq_widgets/UIBase.h"
#include "engine/eq/ProEqController.h"
#include "gpu/render/Render3DManager.h"

#include <JuceHeader.h>
#include <array>
#include <memory>

namespace peq
{
class ProEqPanel : public juce::Component,
                   public Padding<float>,
                   public juce::Renderer3D,
                   public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numBands = 3;

    ProEqPanel(juce::Render3DManager& renderer, ProEqController<float>& controller, UIBase& style);
    ~ProEqPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    void initialise3D() override {}
    void render3D() override;
    void release3D() override {}
    bool needsRender3D() override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // Height of the label strip: 1.5 base + 0.5, halves rounded to even, at most the height.
    static int stripHeight(float baseSize, int height);

    // Places a layer over the plotting area with the panel's insets (used for every layer of
    // the main area, and for layers stacked on top of the panel later).
    void placeMainLayer(juce::Component& layer, Padding<float>& padding);

    float getMaximumDb() const noexcept { return maximumDb.load(); }

    // The level range of the analyser spectra, bottom to top in dB.
    juce::Range<float> getAnalyserLevelRange() const noexcept { return { analyserBottomDb, analyserTopDb }; }

    FftAnalyzerPanel* getAnalyzer() noexcept { return analyzer.get(); }
    FreqScalePanel* getScale() noexcept { return scale.get(); }
    GridPanel* getGrid() noexcept { return grid.get(); }
    BandPanel* getBand(int index) noexcept { return bands[(size_t) index].get(); }
    ResponcesPanel* getResponses() noexcept { return responses.get(); }
    OverlayPanel* getOverlay() noexcept { return overlay.get(); }

    ProEqController<float>& getController() noexcept { return controller; }
    UIBase& getStyle() noexcept { return style; }

private:
    ProEqController<float>& controller;
    UIBase& style;
    float analyserTopDb = 0.0f, analyserBottomDb = -72.0f;
    std::atomic<float> maximumDb { 30.0f };

    // The layers, bottom to top in the order they are added.
    std::unique_ptr<FftAnalyzerPanel> analyzer;
    std::unique_ptr<FreqScalePanel> scale;
    std::unique_ptr<GridPanel> grid;
    std::array<std::unique_ptr<BandPanel>, numBands> bands;
    std::unique_ptr<ResponcesPanel> responses;
    std::unique_ptr<OverlayPanel> overlay; // band handles, lasso, hover and the band pop-up

    JUCE_DECLARE_NON_COPYABLE(ProEqPanel)
};
} // namespace peq
