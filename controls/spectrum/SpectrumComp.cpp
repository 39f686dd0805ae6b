/*
 * Draws the processor's input and output analysers over a logarithmic frequency axis and a dB
 * axis. resized lays out the plot area and builds grid lines ordered by depth. paint draws the
 * captions and, by default, the grid on the message thread. renderPass draws the background,
 * spectrum curves, level timelines and overlay on the render thread through NanoVG, under the
 * renderLock that resized also holds. Spectrum paths are rebuilt only when an analyser flags new
 * data; otherwise the stored paths are drawn again, and CurveSink closes each curve down to a
 * baseline for filling.
 */
#include "controls/spectrum/SpectrumComp.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "gpu/render/NanoVGPathConverter.h"
#include "plugin_core/processor/PluginProcessor.h"
#include "product/editor/timeline/RoundPathCorners.h"

#include <nanovg.h>

#include <cmath>

namespace cmn
{
namespace
{
// Either level bit makes an analyser a level source; the constructor and levelOf test the two bits
// together.
constexpr int levelModeBits = FftAnalyser<float>::rmsLevelBit | FftAnalyser<float>::peakLevelBit;
constexpr float spectrumCornerRadius = 10.0f;

NVGcolor toNvg (juce::Colour c)
{
    return nvgRGBA (c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
}

// Maps a 0..1 alpha to a clamped byte: 0.55 gives 140, and anything above 1 gives 255.
juce::uint8 alphaByte (float alpha)
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f));
}

// Insets every side but never yields a negative size: a rectangle 4 px wide shrunk by 3 gets width
// 0.
juce::Rectangle<int> shrunk (juce::Rectangle<int> r, int by)
{
    return { r.getX() + by, r.getY() + by, juce::jmax (0, r.getWidth() - 2 * by), juce::jmax (0, r.getHeight() - 2 * by) };
}

// The level a display analyser reports for a level curve, -100 when it has none.
float levelOf (const std::shared_ptr<FftAnalyser<float>>& analyser)
{
    return analyser != nullptr && (analyser->mode & levelModeBits) != 0 ? analyser->level.load() : -100.0f;
}

// Turns the JUCE path into a NanoVG path for drawCurve: with a baseline each sub-path starts
// on it and an open path is closed back to it; closed sub-paths wind solid, hole, solid, ...
struct CurveSink
{
    NVGcontext* ctx;
    bool toBaseline;
    float baseline;
    // The bounds start inverted so the first tracked point sets them; drawCurve reads them to size
    // the fill and its gradient.
    float minX = 20000.0f, minY = 20000.0f, maxX = -20000.0f, maxY = -20000.0f;
    float lastX = 0.0f;
    // Counts pathWinding calls, so successive closed sub-paths alternate between solid and hole.
    int closedCount = 0;
    bool open = false;

    void track (float x, float y)
    {
        minX = juce::jmin (minX, x);
        maxX = juce::jmax (maxX, x);
        minY = juce::jmin (minY, y);
        maxY = juce::jmax (maxY, y);
    }

    void moveTo (float x, float y)
    {
        nvgBeginPath (ctx);

        // With a baseline, the sub-path starts on the baseline straight below its first point and
        // rises to it, giving the fill a vertical left edge.
        if (toBaseline)
        {
            nvgMoveTo (ctx, x, baseline);
            nvgLineTo (ctx, x, y);
        }
        else
        {
            nvgMoveTo (ctx, x, y);
        }

        track (x, y);
        lastX = x;
        open = true;
    }

    void lineTo (float x, float y)
    {
        nvgLineTo (ctx, x, y);
        track (x, y);
        lastX = x;
    }

    void bezierTo (float c1x, float c1y, float c2x, float c2y, float x, float y)
    {
        nvgBezierTo (ctx, c1x, c1y, c2x, c2y, x, y);
        // Control points count toward the bounds too, so the tracked extent can reach past the
        // drawn curve.
        track (c1x, c1y);
        track (c2x, c2y);
        track (x, y);
        lastX = x;
    }

    void closePath()
    {
        nvgClosePath (ctx);
        open = false;
    }

    void pathWinding (int)
    {
        nvgPathWinding (ctx, (closedCount++ % 2) == 0 ? NVG_SOLID : NVG_HOLE);
    }

    void finish()
    {
        // An open curve is closed by dropping from its last x to the baseline; already closed
        // sub-paths are left as they are.
        if (toBaseline && open)
        {
            nvgLineTo (ctx, lastX, baseline);
            nvgClosePath (ctx);
        }
    }
};
} // namespace

//==============================================================================
SpectrumComp::SpectrumComp (juce::Render3DManager& renderer, PluginProcessor& p)
    : juce::Renderer3D (renderer),
      processor (&p),
      gridFrequencies (p.gridFrequencies),
      paletteBackground (PluginLookAndFeel::getInstance()->windowColour)
{
    // The analyser flags decide here, once, which curves and grids are shown; a curve is shown
    // only if its analyser already exists at this point.
    const auto flags = p.getAnalyserFlags();
    const auto input = p.getInputAnalyser();
    const auto output = p.getOutputAnalyser();
    const bool spectrum = (flags & FftAnalyser<float>::spectrumBit) != 0;
    const bool level = (flags & levelModeBits) != 0;

    showInputSpectrum = input != nullptr && spectrum;
    showOutputSpectrum = output != nullptr && spectrum;
    showInputLevel = input != nullptr && level;
    showOutputLevel = output != nullptr && level;
    showDbGrid = spectrum || level;
    showFreqGrid = spectrum;

    // The value source asks the processor for the analyser on every call, so it follows a replaced
    // analyser; it runs on the render thread.
    if (showInputLevel)
        inputLevel = std::make_unique<LevelMeterTimeline> (timelinePixelsPerSecond, [proc = processor] { return levelOf (proc->getInputAnalyser()); });

    if (showOutputLevel)
        outputLevel = std::make_unique<LevelMeterTimeline> (timelinePixelsPerSecond, [proc = processor] { return levelOf (proc->getOutputAnalyser()); });

    setOpaque (true);
    // Registered last, after every member that the render thread reads has been set up.
    renderManager->register3DRenderer (this);
}

SpectrumComp::~SpectrumComp()
{
    // After this returns the render thread no longer reaches the component.
    renderManager->unregister3DRenderer (this);
}

//==============================================================================
float SpectrumComp::frequencyPosition (float f)
{
    // Maps 20 Hz to 0 and 20 kHz to 1 across three decades, so 200 Hz gives 1/3. Anything at or
    // below 0.01 Hz is pinned to 0 rather than taking the log of a near-zero value.
    return f <= 0.01f ? 0.0f : std::log (f / 20.0f) / std::log (1000.0f);
}

juce::String SpectrumComp::frequencyLabel (float f)
{
    // Below 1 kHz the value is rounded to whole Hz (639.6 gives "640 Hz"); from 1 kHz up it shows
    // one decimal in kHz.
    if (f < 1000.0f)
        return juce::String (juce::roundToInt (f)) + " Hz";

    return juce::String (f / 1000.0f, 1) + " kHz";
}

void SpectrumComp::setBackground (juce::Colour colour)
{
    const juce::ScopedLock sl (renderLock);
    background = colour;
}

juce::Colour SpectrumComp::getBackground() const
{
    const juce::ScopedLock sl (renderLock);
    return background;
}

void SpectrumComp::resized()
{
    // Held for the whole layout, so the render pass never sees plotArea and the grid half-updated.
    const juce::ScopedLock sl (renderLock);

    plotArea = shrunk (getLocalBounds(), margin);
    const auto range = getLevelRange();

    // The timelines and the owner's callback hear of every resize, even to zero size; the grid
    // below is rebuilt only for a visible size.
    for (auto* timeline : { inputLevel.get(), outputLevel.get() })
        if (timeline != nullptr)
            timeline->setArea (plotArea, range);

    if (areaChanged != nullptr)
        areaChanged (*this, plotArea, range);

    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    {
        const juce::ScopedLock gl (gridLock);
        dbLines.clearQuick();
        // The range ends are fixed depth-0 lines, and 0 dB then inserts itself between them. On a
        // 300 px plot, 0 dB lies 33.3 px below +12, too close to split, but 266.7 px above -96, so
        // -48 is added at depth 1. Halving goes on until every gap is at most 40 px.
        dbLines.add ({ 0, topDb, (float) plotArea.getY(), "+12", 1.0f });
        dbLines.add ({ 0, bottomDb, (float) plotArea.getBottom(), "-96", 1.0f });
        zeroDbY = addDbLine (0, 0.0, 1.0f);

        // The stable sort keeps the dB order within each depth and makes each depth one run, so
        // the painters can set one colour per run.
        std::stable_sort (dbLines.begin(), dbLines.end(), [] (const DbLine& a, const DbLine& b) { return a.depth < b.depth; });
    }

    freqLines.clearQuick();
    const auto left = (float) plotArea.getX(), width = (float) plotArea.getWidth();

    // Listed frequencies become depth-0 lines, and each gap between neighbours gets midlines from
    // addFreqLine. jmax keeps the range's end from falling below its start when the list is not
    // ascending.
    for (auto f : gridFrequencies)
        freqLines.add ({ 0, f, left + frequencyPosition (f) * width, 0.3f });

    for (size_t i = 0; i + 1 < gridFrequencies.size(); ++i)
        addFreqLine (1, { gridFrequencies[i], juce::jmax (gridFrequencies[i + 1], gridFrequencies[i]) }, 0.3f);

    std::stable_sort (freqLines.begin(), freqLines.end(), [] (const FreqLine& a, const FreqLine& b) { return a.depth < b.depth; });
}

float SpectrumComp::addDbLine (int depth, double dB, float alpha)
{
    const auto top = (float) plotArea.getY(), height = (float) plotArea.getHeight();
    // Linear in dB: +12 sits at the plot's top, while -96 and anything below it sit at the bottom.
    const auto y = dB > bottomDb ? top + height * (float) (topDb - dB) / (topDb - bottomDb) : top + height;
    const auto rounded = juce::roundToInt (dB);
    // Positive levels get a plus sign and the others do not: 6 gives "+6", and -48 gives "-48".
    const auto label = (dB > 0.0 ? "+" : "") + juce::String (rounded);

    // The list runs from high dB to low; the new line goes between the first pair that straddles
    // it, or at the end when no pair does.
    int index = dbLines.size();
    for (int i = 1; i < dbLines.size(); ++i)
    {
        if (dbLines.getReference (i - 1).dB > dB && dbLines.getReference (i).dB < dB)
        {
            index = i;
            break;
        }
    }

    dbLines.insert (index, { depth, dB, y, label, alpha });

    if (index > 0)
    {
        // Copied rather than referenced, because the recursive insert below can move the array's
        // elements.
        const auto before = dbLines[index - 1];
        if (y - before.y > 40.0f)
            addDbLine (depth + 1, before.dB - (before.dB - dB) / 2.0, alpha * 0.55f);
    }

    // Lines added above moved this one down the array.
    for (int i = 0; i < dbLines.size(); ++i)
    {
        // The first line with exactly this dB is taken to be this one.
        if (dbLines.getReference (i).dB == dB)
        {
            index = i;
            break;
        }
    }

    if (index + 1 < dbLines.size())
    {
        const auto after = dbLines[index + 1];
        if (after.y - y > 40.0f)
            addDbLine (depth + 1, (dB + after.dB) / 2.0, alpha * 0.55f);
    }

    return y;
}

void SpectrumComp::addFreqLine (int depth, juce::Range<float> range, float alpha)
{
    const auto lo = range.getStart(), hi = range.getEnd();
    const auto left = (float) plotArea.getX(), width = (float) plotArea.getWidth();
    const auto mid = lo + (hi - lo) / 2.0f;
    const auto x = left + frequencyPosition (mid) * width;
    // The midpoint is arithmetic in Hz, so on the log axis it lies right of the visual middle. The
    // added line is already dimmed by 0.55.
    freqLines.add ({ depth, mid, x, alpha * 0.55f });

    // Splits only when the upper half is wider than 30 px. On a 600 px plot between 1 kHz and 2
    // kHz, 1.5 kHz lands 25 px left of 2 kHz, so no more lines are added.
    if (left + frequencyPosition (hi) * width - x > 30.0f)
    {
        addFreqLine (depth + 1, { lo, juce::jmax (mid, lo) }, alpha * 0.55f);
        addFreqLine (depth + 1, { mid, juce::jmax (hi, mid) }, alpha * 0.55f);
    }
}

//==============================================================================
void SpectrumComp::paint (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState save (g);
    auto* lf = PluginLookAndFeel::getInstance();
    g.setFont (lf->boldFont.withHeight (labelFontHeight));

    // Output is inset 28 px vertically instead of 8, so it sits 20 px below Input. Each caption
    // takes its spectrum's colour, or its level curve's colour when only the level is shown.
    if (showLabels)
    {
        if (showInputSpectrum || showInputLevel)
        {
            g.setColour (juce::Colour (showInputSpectrum ? inputStyle.strokeColour : inputLevelStyle.strokeColour));
            g.drawText ("Input", plotArea.reduced (8), juce::Justification::topRight, true);
        }

        if (showOutputSpectrum || showOutputLevel)
        {
            g.setColour (juce::Colour (showOutputSpectrum ? outputStyle.strokeColour : outputLevelStyle.strokeColour));
            g.drawText ("Output", plotArea.reduced (8, 28), juce::Justification::topRight, true);
        }
    }

    // Painted here over the GPU frame; with paintGrid off, the render pass draws the same lines
    // instead.
    if (paintGrid)
    {
        paintFreqGrid (g);
        paintDbGrid (g);
    }

    if (paintOverlay != nullptr)
        paintOverlay (*this, g, plotArea);
}

void SpectrumComp::paintFreqGrid (juce::Graphics& g) const
{
    if (! showFreqGrid)
        return;

    int depth = -1;
    for (const auto& line : freqLines)
    {
        // resized groups the lines by depth, so the colour changes only at the boundary between
        // groups.
        if (line.depth != depth)
        {
            depth = line.depth;
            g.setColour (freqGridColour.withAlpha (alphaByte (line.alpha)));
        }

        g.fillRect (juce::Rectangle<float> (line.x, (float) plotArea.getY(), freqLineThickness, (float) plotArea.getHeight()));
    }
}

void SpectrumComp::paintDbGrid (juce::Graphics& g) const
{
    if (! showDbGrid)
        return;

    const juce::ScopedLock gl (gridLock);
    int depth = -1;
    for (const auto& line : dbLines)
    {
        if (line.depth != depth)
        {
            depth = line.depth;
            // Level lines are drawn at three quarters of their stored alpha.
            g.setColour (dbGridColour.withAlpha (alphaByte (line.alpha * 0.75f)));
        }

        g.fillRect (juce::Rectangle<float> ((float) plotArea.getX(), line.y, (float) plotArea.getWidth(), dbLineThickness));
    }
}

//==============================================================================
void SpectrumComp::render3D()
{
    if (auto* g = renderManager->openGLContext.nanoVGContext.get())
        if (g->getContext() != nullptr)
            renderPass (*g);
}

bool SpectrumComp::needsRender3D()
{
    // The message thread holds the lock while it changes the layout or the callbacks, and
    // repaints afterwards: a pass is drawn anyway.
    const juce::ScopedTryLock sl (renderLock);

    if (! sl.isLocked())
        return true;

    // With nothing to show, a pass is needed only if the last one drew a level curve, so that the
    // background fill wipes it.
    if (! (showInputSpectrum || showOutputSpectrum || showInputLevel.load() || showOutputLevel.load() || alwaysRender))
        return drawnInputLevel || drawnOutputLevel;

    const auto fresh = [] (const std::shared_ptr<FftAnalyser<float>>& analyser)
    {
        // Only reads the flag; renderPass is what clears it.
        return analyser != nullptr && analyser->newData.load();
    };

    if ((showInputSpectrum || showOutputSpectrum) && (fresh (processor->getInputAnalyser()) || fresh (processor->getOutputAnalyser())))
        return true;

    const bool inputLevelOn = showInputLevel.load(), outputLevelOn = showOutputLevel.load();

    // A level curve switched on or off since the last pass needs a pass to appear or disappear.
    if (inputLevelOn != drawnInputLevel || outputLevelOn != drawnOutputLevel)
        return true;

    for (auto [timeline, on] : { std::pair { inputLevel.get(), inputLevelOn }, std::pair { outputLevel.get(), outputLevelOn } })
        if (on && timeline != nullptr && timeline->needsFrame())
            return true;

    if (renderOverlay != nullptr)
        return overlayNeedsFrame == nullptr || overlayNeedsFrame (*this);

    return false;
}

void SpectrumComp::renderPass (juce::NanoVGGraphicsContext& g)
{
    const juce::ScopedLock sl (renderLock);
    auto* ctx = g.getContext();

    if (ctx == nullptr)
        return;

    nvgBeginPath (ctx);
    nvgRect (ctx, 0.0f, 0.0f, (float) getWidth(), (float) getHeight());
    // A transparent background means the look-and-feel's window colour is used.
    nvgFillColor (ctx, toNvg (background.getAlpha() == 0 ? paletteBackground : background));
    nvgFill (ctx);

    if (! paintGrid)
    {
        renderFreqGrid (ctx);
        renderDbGrid (ctx);
    }

    const bool inputLevelOn = showInputLevel.load(), outputLevelOn = showOutputLevel.load();
    // Recorded before the early return, so needsRender3D sees that the clearing pass happened and
    // stops asking for more.
    drawnInputLevel = inputLevelOn;
    drawnOutputLevel = outputLevelOn;

    if (! (showInputSpectrum || showOutputSpectrum || inputLevelOn || outputLevelOn || alwaysRender))
        return;

    nvgSave (ctx);
    // The clip is inset by the wider spectrum stroke width, rounded up (2 px with the default
    // styles), so curves stay inside the plot shrunk by that amount.
    const auto m = juce::roundToInt (std::ceil (juce::jmax (inputStyle.lineWidth, outputStyle.lineWidth)));
    const auto clip = shrunk (plotArea, m);
    nvgIntersectScissor (ctx, (float) clip.getX(), (float) clip.getY(), (float) clip.getWidth(), (float) clip.getHeight());

    // References held for this pass: the processor may replace its analysers meanwhile.
    const auto input = processor->getInputAnalyser();
    const auto output = processor->getOutputAnalyser();

    // The input check short-circuits the output one: when input was fresh, output's flag stays set
    // and triggers the next pass, which rebuilds both paths again.
    bool fresh = input != nullptr && input->newData.exchange (false);
    if (! fresh)
        fresh = output != nullptr && output->newData.exchange (false);

    // Without new data, the stored paths are drawn again unchanged; the frequency span comes from
    // the first and last grid frequencies.
    if (fresh && ! gridFrequencies.empty())
    {
        const auto a = plotArea.toFloat();
        const auto fMin = gridFrequencies.front(), fMax = gridFrequencies.back();

        if (showInputSpectrum)
        {
            inputPath.clear();
            if (input != nullptr)
                buildSpectrumPath (*input, inputPath, a.getX(), a.getY(), a.getWidth(), a.getHeight(), fMin, fMax);
        }

        if (showOutputSpectrum)
        {
            outputPath.clear();
            if (output != nullptr)
                buildSpectrumPath (*output, outputPath, a.getX(), a.getY(), a.getWidth(), a.getHeight(), fMin, fMax);
        }
    }

    if (showInputSpectrum && input != nullptr)
        drawCurve (ctx, inputPath, inputStyle);

    if (showOutputSpectrum && output != nullptr)
        drawCurve (ctx, outputPath, outputStyle);

    if (inputLevelOn)
        advanceAndDraw (ctx, inputLevel.get(), inputLevelStyle);

    if (outputLevelOn)
        advanceAndDraw (ctx, outputLevel.get(), outputLevelStyle);

    if (renderOverlay != nullptr)
        renderOverlay (*this, g, plotArea);

    nvgRestore (ctx);
}

void SpectrumComp::advanceAndDraw (NVGcontext* ctx, LevelMeterTimeline* timeline, const CurveStyle& style)
{
    if (timeline == nullptr)
        return;

    // The timeline advances on every pass in which it is shown, whether or not it has anything to
    // draw.
    timeline->advance();

    if (LevelMeterTimeline::hasSegments (timeline->path))
        drawCurve (ctx, timeline->path, style);
}

void SpectrumComp::renderFreqGrid (NVGcontext* ctx) const
{
    if (! showFreqGrid)
        return;

    // One NanoVG path and one fill per depth run, rather than one per line.
    for (int i = 0; i < freqLines.size();)
    {
        const auto depth = freqLines.getReference (i).depth;
        const auto colour = freqGridColour.withAlpha (alphaByte (freqLines.getReference (i).alpha));
        nvgBeginPath (ctx);

        for (; i < freqLines.size() && freqLines.getReference (i).depth == depth; ++i)
            nvgRect (ctx, freqLines.getReference (i).x, (float) plotArea.getY(), freqLineThickness, (float) plotArea.getHeight());

        nvgFillColor (ctx, toNvg (colour));
        nvgFill (ctx);
    }
}

void SpectrumComp::renderDbGrid (NVGcontext* ctx) const
{
    if (! showDbGrid)
        return;

    for (int i = 0; i < dbLines.size();)
    {
        const auto depth = dbLines.getReference (i).depth;
        const auto colour = dbGridColour.withAlpha (alphaByte (dbLines.getReference (i).alpha * 0.75f));
        nvgBeginPath (ctx);

        for (; i < dbLines.size() && dbLines.getReference (i).depth == depth; ++i)
            nvgRect (ctx, (float) plotArea.getX(), dbLines.getReference (i).y, (float) plotArea.getWidth(), dbLineThickness);

        nvgFillColor (ctx, toNvg (colour));
        nvgFill (ctx);
    }
}

//==============================================================================
void SpectrumComp::buildSpectrumPath (FftAnalyser<float>& analyser, juce::Path& path,
                                      float x, float y, float w, float h, float fMin, float fMax)
{
    // Returns before touching the path, which the caller has already cleared.
    if ((analyser.mode & FftAnalyser<float>::spectrumBit) == 0)
        return;

    int points = 0;
    {
        const juce::ScopedLock sl (analyser.lock);
        const auto n = analyser.spectrum.getLength();
        const auto* s = analyser.spectrum.getAverage();
        const auto rate = analyser.sampleRate.load();
        const auto size = (float) analyser.getFftSize();
        const auto logSpan = std::log (fMax / fMin);

        path.clear();
        path.preallocateSpace (3 * n + 12);
        // The curve starts at the area's bottom-left corner.
        path.startNewSubPath (x, y + h);
        points = 1;
        int lastColumn = -1;

        for (int i = 0; i < n; ++i)
        {
            // Bin frequency: at 48 kHz with a 4096-point FFT, bins are 11.7 Hz apart and bin 2
            // lies at 23.4 Hz.
            const auto f = (float) i * rate / size;

            if (f < fMin)
                continue;
            if (f > fMax)
                break;

            // Pixel column on the log axis measured from fMin; several high bins can round to the
            // same column, and only the first of them is kept.
            const auto column = f <= 0.01f ? 0 : juce::roundToInt (w * std::log (f / fMin) / logSpan);

            if (column <= lastColumn)
                continue;

            // Magnitude to dB, floored at -96, with zero or negative magnitudes sent straight to
            // the floor. A magnitude of 1 is 0 dB, which lies 12/108 of the height below the top.
            const auto dB = s[i] > 0.0f ? juce::jmax (bottomDb, 20.0f * std::log10 (s[i])) : bottomDb;
            const auto py = y + h - (dB - bottomDb) * h / (topDb - bottomDb);

            // The first kept bin also gets a point at the left edge, so the curve rises vertically
            // from the starting corner.
            if (lastColumn < 0)
            {
                path.lineTo (x, py);
                ++points;
            }

            path.lineTo (x + (float) column, py);
            ++points;
            lastColumn = column;
        }
    }

    // points counts the starting corner plus every lineTo, and roundPathCorners receives that
    // count with the path.
    roundPathCorners (path, points, spectrumCornerRadius);
}

void SpectrumComp::drawCurve (NVGcontext* ctx, const juce::Path& path, const CurveStyle& style) const
{
    drawCurve (ctx, path, style.strokeColour, style.fillColour, style.flags, style.lineWidth);
}

void SpectrumComp::drawCurve (NVGcontext* ctx, const juce::Path& path, juce::uint32 strokeColour,
                              juce::uint32 fillColour, int flags, float lineWidth) const
{
    const juce::Colour stroke (strokeColour), fill (fillColour);

    // Nothing is drawn when the path has no segments or both colours are fully transparent.
    if (ctx == nullptr || ! LevelMeterTimeline::hasSegments (path) || (stroke.getAlpha() == 0 && fill.getAlpha() == 0))
        return;

    auto area = plotArea.toFloat();

    // The area's top moves to the row just below 0 dB, and the flag becomes fillToTop so the fill
    // hangs from that row.
    if ((flags & belowZeroDb) != 0)
    {
        area.setTop (juce::jmin (zeroDbY + 1.0f, area.getBottom()));
        flags = (flags & ~(belowZeroDb | fillToTop)) | fillToTop;
    }

    const bool toTop = (flags & fillToTop) != 0;
    const auto baseline = toTop ? area.getY() : area.getBottom();

    // Any non-zero flag closes the curve to the baseline. The default styles use 10, which is
    // gradientFill plus one other bit, so they fill up from the bottom.
    CurveSink sink { ctx, flags != 0, baseline };
    juce::NanoVGPathConverter::convert (sink, path, {});
    sink.finish();

    // How far the curve reaches from the baseline, taken from the sink's tracked bounds; a flat or
    // zero-width curve gets no fill.
    const auto extent = toTop ? sink.maxY - area.getY() : area.getBottom() - sink.minY;

    if (flags != 0 && fill.getAlpha() != 0 && sink.maxX - sink.minX > 0.0f && extent > 0.0f)
    {
        if ((flags & gradientFill) != 0)
        {
            const auto cx = (sink.minX + sink.maxX) * 0.5f;
            const auto extreme = toTop ? sink.maxY : sink.minY;
            // Full fill colour at the curve's furthest point, fading to transparent at the
            // baseline.
            nvgFillPaint (ctx, nvgLinearGradient (ctx, cx, extreme, cx, baseline, toNvg (fill), toNvg (fill.withAlpha ((juce::uint8) 0))));
        }
        else
        {
            nvgFillColor (ctx, toNvg (fill));
        }

        nvgFill (ctx);
    }

    if (lineWidth > 0.0f && stroke.getAlpha() != 0)
    {
        nvgStrokeColor (ctx, toNvg (stroke));
        nvgStrokeWidth (ctx, lineWidth);
        // The winding is set back to solid before stroking, after the sink alternated it for the
        // fill.
        nvgPathWinding (ctx, NVG_SOLID);
        nvgStroke (ctx);
    }
}

} // namespace cmn
