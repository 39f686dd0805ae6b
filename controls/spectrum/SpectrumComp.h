#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

#include "controls/level/FftAnalyser.h"
#include "gpu/render/Render3DManager.h"
#include "product/editor/timeline/LevelMeterTimeline.h"

struct NVGcontext;

namespace cmn
{

class PluginProcessor;

// The analyser display: over a logarithmic frequency axis (20 Hz .. 20 kHz) and a level axis
// (-96 .. +12 dB) it shows the averaged spectra of the processor's display analysers and their
// levels over time, with a frequency grid, a level grid and two captions.
//
// The curves are drawn on the render thread through NanoVG (render3D); the grid and the
// captions are painted by the ordinary paint over the GPU content (or in the render pass when
// paintGrid is off). Three callbacks let the owner draw over the plot and follow its geometry.
//
// Threads and locks:
// - message thread: construction, resized, paint, the owner's callback changes;
// - render thread: render3D, needsRender3D, the timelines' updates and value sources,
//   renderOverlay and overlayNeedsFrame.
// - renderLock is held for the whole render pass and the whole of resized, and by the owner
//   while it installs or removes callbacks (callbackLock is the same lock), so a callback is
//   never replaced while it runs and the pass never sees a half-built grid or area. Inside it
//   the pass takes an analyser's lock while reading its spectrum.
// - The analysers are reached through the processor's shared references, held for one pass:
//   the processor may replace or stop them at any time without waiting for the display.
//
// Level-grid rows are component coordinates (plotArea's top included) and are drawn there, the
// same rows the curves use for the same levels.
class SpectrumComp : public juce::Component,
                     public juce::Renderer3D
{
public:
    struct CurveStyle
    {
        juce::uint32 strokeColour;
        juce::uint32 fillColour;
        float lineWidth;
        int flags;
    };

    // drawCurve flags: 0 strokes only, any other value also fills.
    enum CurveFlags
    {
        fillToTop       = 1,   // the baseline is the area's top instead of its bottom
        gradientFill    = 8,   // the fill fades to transparent at the baseline
        belowZeroDb     = 16   // the area starts below the 0 dB line, which is the baseline
    };

    struct DbLine
    {
        int depth;
        double dB;
        float y;           // component coordinates
        juce::String label;
        float alpha;
    };

    struct FreqLine
    {
        int depth;
        float freq;
        float x;           // component coordinates
        float alpha;
    };

    using PaintOverlay = std::function<void (SpectrumComp&, juce::Graphics&, const juce::Rectangle<int>&)>;
    using AreaChanged = std::function<void (SpectrumComp&, const juce::Rectangle<int>&, const juce::Range<float>&)>;
    using RenderOverlay = std::function<void (SpectrumComp&, juce::NanoVGGraphicsContext&, const juce::Rectangle<int>&)>;
    using OverlayNeedsFrame = std::function<bool (SpectrumComp&)>;

    static constexpr float topDb = 12.0f;
    static constexpr float bottomDb = -96.0f;
    static constexpr int margin = 3;
    static constexpr int timelinePixelsPerSecond = 250;

    SpectrumComp (juce::Render3DManager& renderer, PluginProcessor& processor);
    ~SpectrumComp() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void initialise3D() override {}
    void render3D() override;
    void release3D() override {}
    // A new spectrum to show, a level curve that moves, or an overlay that needs a frame.
    bool needsRender3D() override;

    // The render pass on a given NanoVG context (render3D with the frame's context).
    void renderPass (juce::NanoVGGraphicsContext& g);

    // Rebuilds a spectrum curve over the area from fMin to fMax: one point per pixel column,
    // the corners rounded. Nothing without the analyser's spectrum mode.
    static void buildSpectrumPath (FftAnalyser<float>& analyser, juce::Path& path,
                                   float x, float y, float w, float h, float fMin, float fMax);

    // Fills (flags != 0) and strokes a curve over plotArea; see CurveFlags.
    void drawCurve (NVGcontext* ctx, const juce::Path& path, juce::uint32 strokeColour,
                    juce::uint32 fillColour, int flags, float lineWidth) const;
    void drawCurve (NVGcontext* ctx, const juce::Path& path, const CurveStyle& style) const;

    // Adds a level line and the halving lines that keep neighbours within 40 px; returns its y.
    float addDbLine (int depth, double dB, float alpha);
    void addFreqLine (int depth, juce::Range<float> range, float alpha);

    // Fraction of the width at which a frequency lies.
    static float frequencyPosition (float frequency);
    // The text of a frequency label: "640 Hz", "2.5 kHz".
    static juce::String frequencyLabel (float frequency);

    // The colour the render pass fills the display with; transparent for the palette's own.
    // Any thread: both go through the render lock, under which the pass reads it.
    void setBackground (juce::Colour colour);
    juce::Colour getBackground() const;

    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    juce::Range<float> getLevelRange() const noexcept { return { bottomDb, topDb }; }
    const juce::Array<FreqLine>& getFreqLines() const noexcept { return freqLines; }
    const std::vector<float>& getGridFrequencies() const noexcept { return gridFrequencies; }

    //==============================================================================
    juce::CriticalSection renderLock;
    juce::CriticalSection& callbackLock { renderLock };
    PaintOverlay paintOverlay;
    AreaChanged areaChanged;
    RenderOverlay renderOverlay;
    // Render thread, under renderLock: whether renderOverlay would draw something new. Without
    // it, an installed renderOverlay needs every frame.
    OverlayNeedsFrame overlayNeedsFrame;

    bool paintGrid = true;
    bool showLabels = true;
    float labelFontHeight = 20.0f;
    bool showDbGrid = false;
    bool showFreqGrid = false;
    bool showInputSpectrum = false, showOutputSpectrum = false;
    std::atomic<bool> showInputLevel { false }, showOutputLevel { false };
    bool alwaysRender = false;

    PluginProcessor* const processor;

    juce::Array<DbLine> dbLines;
    juce::CriticalSection gridLock;
    juce::Array<FreqLine> freqLines;
    float zeroDbY = 0.0f;

    juce::Colour dbGridColour { juce::Colours::silver };
    float dbLineThickness = 1.0f;
    juce::Colour freqGridColour { juce::Colours::silver };
    float freqLineThickness = 1.0f;

    juce::Path inputPath, outputPath;
    CurveStyle inputStyle { 0xff3e82a6, 0x803e82a6, 2.0f, 10 };
    CurveStyle outputStyle { 0xffffcc02, 0x80ffcc02, 2.0f, 10 };
    CurveStyle inputLevelStyle { 0xff3e82a6, 0x803e82a6, 1.0f, 10 };
    CurveStyle outputLevelStyle { 0xffffcc02, 0x80ffcc02, 1.0f, 10 };

    std::unique_ptr<LevelMeterTimeline> inputLevel, outputLevel;

private:
    void paintFreqGrid (juce::Graphics&) const;
    void paintDbGrid (juce::Graphics&) const;
    void renderFreqGrid (NVGcontext*) const;
    void renderDbGrid (NVGcontext*) const;
    void advanceAndDraw (NVGcontext*, LevelMeterTimeline*, const CurveStyle&);

    juce::Rectangle<int> plotArea;
    std::vector<float> gridFrequencies;
    juce::Colour background { 0x00000000 };   // guarded by renderLock
    bool drawnInputLevel = false, drawnOutputLevel = false;  // level curves shown in the last pass
    juce::Colour paletteBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumComp)
};

} // namespace cmn
