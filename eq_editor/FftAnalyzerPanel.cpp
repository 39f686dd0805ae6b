/*
 * Draws the analyser layer on the render thread through a VectorCanvas wrapping a NanoVG context.
 * The constructor starts the in/out analyser worker and marks the conflict analyser's display
 * open, and the destructor undoes both. resized publishes size and insets in atomics that the
 * render thread reads. Each spectrum is rebuilt as a juce::Path from its channel's display curve
 * under the channel's result lock, converted to NanoVG and filled with a fading gradient.
 * needsFrame compares what would be drawn now with what the two draw calls recorded last, so the
 * caller can skip frames that would look the same.
 */
#include "eq_editor/FftAnalyzerPanel.h"
#include "eq_editor/DisplayMaps.h"
#include "engine/threads/WorkerStop.h"
#include "gpu/render/NanoVGPathConverter.h"

#include <algorithm>
#include <limits>

namespace peq
{
namespace
{
// Reserved in each path up front so rebuilding on the render thread need not grow it.
constexpr int analyserPathCoordinates = 7240;
const juce::Colour conflictColour { 0xffff0000 };

// Forwards a converted path to the canvas and notes its vertical extent.
struct BoundsSink
{
    VectorCanvas& canvas;
    // Start inverted so the first noted y sets both; a path with no points returns minY above
    // maxY.
    float minY = 20000.0f, maxY = -20000.0f;

    void note(float y)
    {
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    void moveTo(float x, float y) { note(y); canvas.moveTo(x, y); }
    void lineTo(float x, float y) { note(y); canvas.lineTo(x, y); }
    void bezierTo(float a, float b, float c, float d, float x, float y)
    {
        // Control points are noted as well, so the extent bounds the control polygon and can be
        // wider than the drawn curve.
        note(b);
        note(d);
        note(y);
        canvas.bezierTo(a, b, c, d, x, y);
    }
    void closePath() { canvas.closePath(); }
    // Every sub-path gets solid winding, whatever winding the converter passes.
    void pathWinding(int) { canvas.pathWinding(juce::NanoVGPathConverter::solidWinding); }
};
} // namespace

FftAnalyzerPanel::FftAnalyzerPanel(ProEqController<float>& c, UIBase& s) : controller(c), style(s)
{
    for (auto* p : { &inPath, &outPath, &sidePath })
        p->preallocateSpace(analyserPathCoordinates);
    conflictBuffer.clear();
    setInterceptsMouseClicks(false, false);
    setOpaque(true);

    auto& analyser = controller.processor->inOutAnalyzer;
    // active is set before the worker starts; channels are reset only when cmn::startWorker
    // reports true.
    analyser.active.store(true);
    if (cmn::startWorker(analyser, juce::Thread::Priority::low))
        analyser.resetChannels();

    auto& conflict = controller.processor->conflictAnalyzer;
    // The flag is stored before updateRunning so the conflict analyser sees the display as open.
    conflict.displayOpen.store(true);
    conflict.updateRunning();
}

FftAnalyzerPanel::~FftAnalyzerPanel()
{
    auto& conflict = controller.processor->conflictAnalyzer;
    conflict.displayOpen.store(false);
    conflict.updateRunning();

    // A thread still in its pass after the bounded wait (cmn::workerStopTimeoutMs) is left to end
    // by itself (it is never killed); its channels, which the reset would have to wait for, are
    // reset on the next open.
    auto& analyser = controller.processor->inOutAnalyzer;
    analyser.active.store(false);
    if (cmn::stopWorkerWithin(analyser))
        analyser.resetChannels();
}

void FftAnalyzerPanel::resized()
{
    // Each value is its own atomic, so the render thread reads them without a lock, but may
    // briefly see a mix of old and new values.
    publishedTop.store(paddingTop);
    publishedBottom.store(paddingBottom);
    publishedWidth.store((float) getWidth());
    publishedHeight.store((float) getHeight());
}

void FftAnalyzerPanel::drawSpectrumPath(NVGcontext* context)
{
    // A null context draws nothing and sets no drawn state, so needsFrame keeps asking for a first
    // frame.
    if (context == nullptr)
        return;
    NanoVGCanvas canvas(context);
    drawSpectrumPath(canvas);
}

void FftAnalyzerPanel::drawAnalyzerCurves(NVGcontext* context)
{
    if (context == nullptr)
        return;
    NanoVGCanvas canvas(context);
    drawAnalyzerCurves(canvas);
}

void FftAnalyzerPanel::buildSpectrumPath(AnalyzerChannel<float>& channel, juce::Path& path,
                                         juce::Rectangle<float> area, float topDb, float bottomDb)
{
    path.clear();
    const juce::ScopedLock sl(channel.resultLock);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Pixels per dB, with y growing downwards. Example: h = 200, topDb 10, bottomDb -90 give 2 px
    // per dB, so a -40 dB value lands at y + 100.
    const float scale = h / (topDb - bottomDb);
    // Starting and ending at the bottom corners closes the curve into an area that can be filled.
    path.startNewSubPath(x, y + h);
    // Uses at most numDisplayPoints values, fewer if the curve is shorter.
    const int n = (int) juce::jmin<size_t>(channel.displayCurve.size(), (size_t) AnalyzerChannel<float>::numDisplayPoints);
    for (int k = 0; k < n; ++k)
        path.lineTo(x + w * (float) (2 * k) / 799.0f, y + (topDb - channel.displayCurve[(size_t) k]) * scale);
    path.lineTo(x + w, y + h);
    // Marks the curve as consumed; drawSpectrum rebuilds only after the channel sets the flag
    // again.
    channel.newData.store(false);
}

std::pair<float, float> FftAnalyzerPanel::appendPathToNanoVG(VectorCanvas& canvas, const juce::Path& path)
{
    BoundsSink sink { canvas };
    juce::NanoVGPathConverter::convert(sink, path, {});
    return { sink.minY, sink.maxY };
}

void FftAnalyzerPanel::fillVerticalGradient(VectorCanvas& canvas, juce::Rectangle<float> area, juce::Colour colour)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    const float cx = area.getCentreX();
    canvas.fillLinearGradient(cx, area.getY(), cx, area.getBottom(), colour, colour.withAlpha((juce::uint8) 0));
    canvas.fill();
}

juce::uint8 FftAnalyzerPanel::conflictBarAlpha(float value, float scale)
{
    // The negated test also rejects NaN. Example: value 1, scale 1 is capped at 0.75, giving alpha
    // 191; value 0.2, scale 2 gives 0.4 and alpha 102.
    if (! (value >= 0.01f))
        return 0;
    return (juce::uint8) juce::jmin(255, juce::roundToInt(juce::jmin(value * scale, 0.75f) * 255.0f));
}

bool FftAnalyzerPanel::spectrumChanged(AnalyzerChannel<float>& channel, bool shown, const Drawn& drawn, float hiddenDb)
{
    // Switching a spectrum on or off always needs a frame.
    if (shown != drawn.shown)
        return true;
    if (! shown || ! channel.newData.load())
        return false;
    // New values that equal the drawn ones (a silent input) give the same curve, and so do
    // curves wholly out of sight (a spectrum still falling towards silence below the display).
    const juce::ScopedLock sl(channel.resultLock);
    if (channel.displayCurve == drawn.curve)
        return false;
    const auto hidden = [hiddenDb](const std::vector<float>& curve) {
        return ! curve.empty() && std::all_of(curve.begin(), curve.end(), [hiddenDb](float v) { return v < hiddenDb; });
    };
    // A frame is needed unless both curves are hidden; an empty curve never counts as hidden.
    return ! (hidden(channel.displayCurve) && hidden(drawn.curve));
}

float FftAnalyzerPanel::hiddenBelowDb() const
{
    const float h = publishedHeight.load(), top = publishedTop.load(), bottom = publishedBottom.load();
    const float innerHeight = h - top - bottom;
    const float range = levelTop.load() - levelBottom.load();
    // A zero, negative or NaN area or range gives minus infinity, so no curve counts as hidden.
    if (! (innerHeight > 0.0f && range > 0.0f))
        return -std::numeric_limits<float>::infinity();

    // The layer's bottom edge is the level map's bottom extended over the bottom inset; a curve
    // is out of sight once its outline's stroke and anti-aliased fringe lie below that edge.
    const float pixelsPerDb = innerHeight / range;
    // Example: inner height 200 px, range 72 dB, bottom inset 10, base size 10: 2.78 px per dB,
    // edge at -75.6 dB, margin 3 px (stroke width plus 2), threshold about -76.7 dB.
    const float bottomEdgeDb = levelBottom.load() - bottom / pixelsPerDb;
    const float marginPixels = 0.1f * style.getBaseSize() + 2.0f;
    return bottomEdgeDb - marginPixels / pixelsPerDb;
}

bool FftAnalyzerPanel::needsFrame()
{
    // Until a first draw has happened a frame is always needed.
    if (! drewOnce)
        return true;

    auto& analyser = controller.processor->inOutAnalyzer;
    const auto hiddenDb = hiddenBelowDb();
    if (spectrumChanged(analyser.inputChannel, analyser.inEnabled.load(), inDrawn, hiddenDb)
        || spectrumChanged(analyser.outputChannel, analyser.outEnabled.load(), outDrawn, hiddenDb)
        || spectrumChanged(analyser.sideChannel, analyser.sideEnabled.load(), sideDrawn, hiddenDb))
        return true;

    auto& conflict = controller.processor->conflictAnalyzer;
    // Bars need a frame when they appear or vanish, or while shown with new data.
    const bool conflictShown = conflict.conflictOn.load() && anyBandActive();
    return conflictShown != conflictDrawn || (conflictShown && conflict.newData.load());
}

void FftAnalyzerPanel::drawSpectrum(VectorCanvas& canvas, AnalyzerChannel<float>& channel, juce::Path& path,
                                    Drawn& drawn, float w, float h, float topDb, float bottomDb, juce::Colour colour,
                                    bool outline)
{
    // The path is rebuilt only on new data; otherwise the last path is drawn again. drawn.curve
    // takes the same values so spectrumChanged compares against what was built.
    if (channel.newData.load())
    {
        {
            const juce::ScopedLock sl(channel.resultLock);
            drawn.curve = channel.displayCurve;
        }
        buildSpectrumPath(channel, path, { 0.0f, 0.0f, w, h }, topDb, bottomDb);
    }
    if (path.isEmpty())
        return;

    canvas.beginPath();
    const auto [yTop, yBottom] = appendPathToNanoVG(canvas, path);
    const auto faint = colour.withAlpha((juce::uint8) 0x1a);
    // The output spectrum is stroked and filled from its highest point down to the layer's bottom;
    // jmin keeps the fill height non-negative for a curve below the layer.
    if (outline)
    {
        canvas.strokeColour(colour.withAlpha((juce::uint8) 0x80));
        canvas.strokeWidth(0.1f * style.getBaseSize());
        canvas.stroke();
        const float top = juce::jmin(h, yTop);
        fillVerticalGradient(canvas, { 0.0f, top, w, h - top }, faint);
    }
    else
    {
        // Other spectra fill only between their highest and lowest points; jmax keeps an inverted
        // extent from giving a negative height.
        fillVerticalGradient(canvas, { 0.0f, yTop, w, juce::jmax(yBottom - yTop, 0.0f) }, faint);
    }
}

void FftAnalyzerPanel::drawSpectrumPath(VectorCanvas& canvas)
{
    const float w = publishedWidth.load(), h = publishedHeight.load();
    const float top = publishedTop.load(), bottom = publishedBottom.load();
    const float innerHeight = h - top - bottom;
    auto& analyser = controller.processor->inOutAnalyzer;
    // Recorded before the size check, so needsFrame sees the first draw and the switch states even
    // when nothing can be drawn.
    drewOnce = true;
    inDrawn.shown = analyser.inEnabled.load();
    outDrawn.shown = analyser.outEnabled.load();
    sideDrawn.shown = analyser.sideEnabled.load();
    // Without an inner area the level map has no scale: draw nothing.
    if (! (w > 0.0f && innerHeight > 0.0f))
        return;

    const float base = style.getBaseSize();
    canvas.beginPath();
    canvas.rect(0.0f, 0.0f, w, h);
    canvas.fillColour(style.getSchemeColour(1));
    canvas.fill();

    canvas.save();
    // Clips 0.1 base size off each side of the strokes and fills.
    canvas.intersectScissor(0.1f * base, 0.0f, w - 0.2f * base, h);

    const float range = levelTop.load() - levelBottom.load();
    // The level range is extended over the insets so the whole layer height maps to dB. Example:
    // levels 0 and -72, inner height 200, top 20, bottom 10 give topDb 7.2 and bottomDb -75.6.
    const float topDb = levelTop.load() + top * range / innerHeight;
    const float bottomDb = levelBottom.load() - bottom * range / innerHeight;

    const auto spectrumColour = style.getSchemeColour(0);
    // Drawn in the order input, output, side; each later spectrum lies over the earlier ones.
    if (inDrawn.shown)
        drawSpectrum(canvas, analyser.inputChannel, inPath, inDrawn, w, h, topDb, bottomDb, spectrumColour, false);
    if (outDrawn.shown)
        drawSpectrum(canvas, analyser.outputChannel, outPath, outDrawn, w, h, topDb, bottomDb, spectrumColour, true);
    if (sideDrawn.shown)
        drawSpectrum(canvas, analyser.sideChannel, sidePath, sideDrawn, w, h, topDb, bottomDb, style.getSchemeColour(17), false);

    canvas.restore();
}

bool FftAnalyzerPanel::anyBandActive() const
{
    // A band counts only when it is used and not switched off.
    for (auto& band : controller.processor->bands)
        if (band.used.load() && ! band.off.load())
            return true;
    return false;
}

void FftAnalyzerPanel::drawAnalyzerCurves(VectorCanvas& canvas)
{
    auto& conflict = controller.processor->conflictAnalyzer;
    // Recorded before the early returns so needsFrame compares against the current on/off state.
    conflictDrawn = conflict.conflictOn.load() && anyBandActive();
    if (! conflictDrawn)
        return;

    const float w = publishedWidth.load(), h = publishedHeight.load();
    if (! (w > 0.0f && h - publishedTop.load() - publishedBottom.load() > 0.0f))
        return;

    // Until a first snapshot has been read, n is 0 and no bars are drawn.
    if (conflict.newData.load())
    {
        conflict.readAnalyserSnapshot(conflictBuffer);
        hasConflictSnapshot = true;
    }
    const int n = hasConflictSnapshot ? conflictBuffer.getNumSamples() : 0;
    if (n <= 0)
        return;

    // The width is split into n equal bars; step is capped by the remaining width so float
    // rounding cannot push the last bar past w.
    const float barWidth = w / (float) n, scale = conflict.scale.load();
    const float* values = conflictBuffer.getReadPointer(0);
    float x = 0.0f, remaining = w;
    for (int i = 0; i < n; ++i)
    {
        const float step = juce::jmin(remaining, barWidth);
        const auto alpha = conflictBarAlpha(values[i], scale);
        // A value below 0.01 leaves a gap but x still advances, keeping later bars in their
        // places.
        if (values[i] >= 0.01f)
        {
            canvas.beginPath();
            canvas.rect(x, 0.0f, step, h);
            canvas.fillColour(conflictColour.withAlpha(alpha));
            canvas.fill();
        }
        x += step;
        remaining -= step;
    }
}
} // namespace peq
