// The bottom layer of the equaliser display: the input, output and side spectra of the
// equaliser's analysers and the conflict bars, drawn through NanoVG on the render thread beneath
// the painted layers. The layer itself paints nothing. While it exists the analysers run.
#pragma once

#include "eq_editor/Padding.h"
#include "eq_editor/VectorCanvas.h"
#include "eq_widgets/UIBase.h"
#include "engine/eq/ProEqController.h"

#include <JuceHeader.h>
#include <atomic>
#include <utility>

struct NVGcontext;

namespace peq
{
class FftAnalyzerPanel : public juce::Component, public Padding<float>
{
public:
    FftAnalyzerPanel(ProEqController<float>& controller, UIBase& style);
    ~FftAnalyzerPanel() override;

    void paint(juce::Graphics&) override {}
    void resized() override;

    // Render thread: the background and the three spectra, then the conflict bars.
    void drawSpectrumPath(NVGcontext* context);
    // Render thread: whether the two draw calls would now draw anything else than they drew
    // last: a spectrum switched on or off or with other values, or new conflict bars.
    bool needsFrame();
    // The level below which a whole spectrum, outline and fill, lies under the layer's bottom
    // edge, out of sight: spectra wholly below it need no frame of their own.
    float hiddenBelowDb() const;
    void drawAnalyzerCurves(NVGcontext* context);
    void drawSpectrumPath(VectorCanvas& canvas);
    void drawAnalyzerCurves(VectorCanvas& canvas);

    // Rebuilds the path from the channel's 400 display values over the rectangle, with
    // topDb at its top edge and bottomDb at its bottom edge, and clears the channel's new data.
    static void buildSpectrumPath(AnalyzerChannel<float>& channel, juce::Path& path, juce::Rectangle<float> area,
                                  float topDb, float bottomDb);

    // Appends the path to the canvas's current path; returns its smallest and largest y.
    static std::pair<float, float> appendPathToNanoVG(VectorCanvas& canvas, const juce::Path& path);

    // Fills the current path with a vertical gradient from the colour at the rectangle's top to
    // transparent at its bottom; nothing for an empty rectangle.
    static void fillVerticalGradient(VectorCanvas& canvas, juce::Rectangle<float> area, juce::Colour colour);

    // Opacity byte of a conflict bar; 0 for a value below 0.01 (no bar).
    static juce::uint8 conflictBarAlpha(float value, float scale);

    void setLevelRange(float topDb, float bottomDb) noexcept { levelTop = topDb; levelBottom = bottomDb; }

private:
    // The values a spectrum path was last built from, and whether the spectrum was shown.
    struct Drawn
    {
        std::vector<float> curve;
        bool shown = false;
    };

    bool anyBandActive() const;
    void drawSpectrum(VectorCanvas& canvas, AnalyzerChannel<float>& channel, juce::Path& path, Drawn& drawn, float w,
                      float h, float topDb, float bottomDb, juce::Colour colour, bool outline);
    // Whether the channel's curve would draw other pixels than the drawn one: curves that lie
    // wholly below hiddenDb (under the layer's bottom edge, clipped away) all look the same.
    static bool spectrumChanged(AnalyzerChannel<float>& channel, bool shown, const Drawn& drawn, float hiddenDb);

    ProEqController<float>& controller;
    UIBase& style;
    std::atomic<float> levelTop { 0.0f }, levelBottom { -72.0f };

    // The layer's size and insets, published by resized for the render thread.
    std::atomic<float> publishedWidth { 0.0f }, publishedHeight { 0.0f };
    std::atomic<float> publishedTop { 0.0f }, publishedBottom { 0.0f };

    // Render thread only.
    juce::Path inPath, outPath, sidePath;
    Drawn inDrawn, outDrawn, sideDrawn;
    bool conflictDrawn = false;
    bool drewOnce = false;
    juce::AudioBuffer<float> conflictBuffer { 1, ConflictAnalyzer<float>::numBins };
    bool hasConflictSnapshot = false;

    JUCE_DECLARE_NON_COPYABLE(FftAnalyzerPanel)
};
} // namespace peq
