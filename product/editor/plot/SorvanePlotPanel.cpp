/*
 * Sets up the compressor's plot on the spectrum display by installing four display callbacks under
 * the display's callback lock: area changes, software paint, GPU render, and the render thread's
 * question of whether a frame is needed. Parameter listeners on the processor store the threshold
 * and the easy-mode flag in atomics and defer the repaint to the message thread. The processor's
 * change broadcast drops the cached transfer curve, which paintPlot then rebuilds from a copy of
 * the normal engine's curve settings. The gain-reduction timeline is fed by gainReductionValue and
 * drawn only by the render pass.
 */
#include "product/editor/plot/SorvanePlotPanel.h"

#include "product/processor/SorvaneProcessor.h"

#include <nanovg.h>

#include <charconv>

namespace
{
// Draws a 1.5-pixel line as 7.5-pixel dashes with 7.5-pixel gaps, so the pattern array holds 2
// entries.
void drawDashed (juce::Graphics& g, float x1, float y1, float x2, float y2)
{
    const float dashes[] = { 7.5f, 7.5f };
    g.drawDashedLine ({ x1, y1, x2, y2 }, dashes, 2, 1.5f);
}
} // namespace

SorvanePlotPanel::SorvanePlotPanel (cmn::PluginEditor& editor, juce::Render3DManager& renderer,
                                    cmn::PluginProcessor& p, int mask)
    : cmn::SpectrumPanel (editor, renderer, p),
      processor (dynamic_cast<SorvaneProcessor*> (&p))
{
    setOpaque (true);
    setSize (250, 250);
    // Only the four low bits are kept, so a mask of 0x1F becomes 15.
    showPlots = mask & 15;

    if (processor != nullptr)
    {
        // These raw atomics are cached so that gainReductionValue can read bypass and easy mode
        // from any thread. Both stay null when the processor is not a SorvaneProcessor.
        bypassValue = processor->parameters.getRawParameterValue ("bypass");
        easyPowerValue = processor->parameters.getRawParameterValue ("easy_power");
    }

    applyShowPlots();
    // The timeline is created before the callbacks are installed, because areaChanged calls into
    // it as soon as the display reports an area.
    grTimeline = std::make_unique<cmn::LevelMeterTimeline> (cmn::SpectrumComp::timelinePixelsPerSecond,
                                                            [this] { return gainReductionValue(); });

    if (comp != nullptr)
    {
        // The lock keeps a render pass from running while only part of the callbacks have been
        // installed.
        const juce::ScopedLock sl (comp->callbackLock);
        comp->alwaysRender = true;
        comp->showLabels = false;
        comp->paintOverlay = [this] (cmn::SpectrumComp& c, juce::Graphics& g, const juce::Rectangle<int>& a) { paintPlot (c, g, a); };
        comp->areaChanged = [this] (cmn::SpectrumComp&, const juce::Rectangle<int>& a, const juce::Range<float>& r)
        {
            grTimeline->setArea (a, r);
            // Clearing the path and the area forces paintPlot to rebuild the curve at the new
            // scale.
            curvePath.clear();
            curveArea = {};
        };
        comp->renderOverlay = [this] (cmn::SpectrumComp& c, juce::NanoVGGraphicsContext& g, const juce::Rectangle<int>& a) { renderPlot (c, g, a); };
        comp->overlayNeedsFrame = [this] (cmn::SpectrumComp&) { return plotNeedsFrame(); };
    }

    if (processor != nullptr)
    {
        processor->transferCurveChanges.addChangeListener (this);

        // Each listener is registered, and then the current value is pushed through
        // parameterChanged. This way threshold and normalMode start from the parameters and not
        // from their defaults of -144 and false.
        for (const auto* id : SorvaneProcessor::transferCurveParameterIds)
        {
            processor->parameters.addParameterListener (id, this);
            if (const auto* value = processor->parameters.getRawParameterValue (id))
                parameterChanged (id, value->load());
        }
    }
}

SorvanePlotPanel::~SorvanePlotPanel()
{
    if (comp != nullptr)
    {
        // The render pass calls the overlays under this lock: once it is released no pass
        // reaches this plot or its timeline.
        const juce::ScopedLock sl (comp->callbackLock);
        comp->renderOverlay = nullptr;
        comp->overlayNeedsFrame = nullptr;
        comp->areaChanged = nullptr;
        comp->paintOverlay = nullptr;
    }

    if (processor != nullptr)
    {
        // The listeners are removed so the processor no longer calls into the panel once it is
        // gone.
        processor->transferCurveChanges.removeChangeListener (this);
        for (const auto* id : SorvaneProcessor::transferCurveParameterIds)
            processor->parameters.removeParameterListener (id, this);
    }

    // The timeline is released only after the display's callbacks are cleared, and any queued
    // async repaint is then dropped.
    grTimeline.reset();
    cancelPendingUpdate();
}

bool SorvanePlotPanel::initPanel()
{
    if (comp != nullptr)
    {
        comp->repaint();
        repaint();

        const juce::ScopedLock sl (comp->callbackLock);
        // Both level styles are assigned under the callback lock, because the render pass reads
        // them.
        comp->inputLevelStyle = { 0xff3e82a6, 0x403e82a6, 0.75f, 10 };
        comp->outputLevelStyle = { 0xbfffcc02, 0x40ffcc02, 0.75f, 10 };
    }

    return true;
}

void SorvanePlotPanel::applyShowPlots()
{
    if (comp == nullptr)
        return;

    const auto mask = showPlots.load();
    comp->showInputLevel = (mask & 1) != 0;
    comp->showOutputLevel = (mask & 2) != 0;
}

// The listener can be called off the message thread, so it only stores atomics and defers the
// repaint through triggerAsyncUpdate. Any other id still triggers that repaint. Easy power below
// 0.5 means normal mode.
void SorvanePlotPanel::parameterChanged (const juce::String& id, float value)
{
    if (id == "threshold")
        threshold = value;
    else if (id == "easy_power")
        normalMode = value < 0.5f;

    triggerAsyncUpdate();
}

void SorvanePlotPanel::handleAsyncUpdate()
{
    // The marks follow the parameters; the curve waits for the processor to say that the
    // engine has the new settings (changeListenerCallback), which may come later than this.
    if (comp != nullptr)
        comp->repaint();
    repaint();
}

void SorvanePlotPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    curvePath.clear();
    if (comp != nullptr)
        comp->repaint();
    repaint();
}

//==============================================================================
float SorvanePlotPanel::gainReductionValue() const
{
    // Each early return yields 0 dB, which gives no reduction. The checks run in this order:
    // processor missing or unprepared, then bypass on, then an unsupported rate or a missing
    // engine.
    if (processor == nullptr || ! processor->prepared.load())
        return 0.0f;

    if (bypassValue != nullptr && bypassValue->load() > 0.5f)
        return 0.0f;

    const bool easy = easyPowerValue != nullptr && easyPowerValue->load() > 0.5f;
    // The engine read is the one that easy_power selects, so the timeline follows whichever engine
    // is running.
    const auto* engine = easy ? processor->easyEngine.get() : processor->normalEngine.get();

    if (! processor->sampleRateSupported.load() || engine == nullptr)
        return 0.0f;

    return engine->gainReduction.load();
}

juce::String SorvanePlotPanel::thresholdLabel (float t)
{
    char text[32] {};
    // One byte of the buffer is kept back for the terminator. For example, -17.5 gives "-17.5",
    // and a positive 5 gets the prefix for "+5 dB".
    const auto result = std::to_chars (text, text + sizeof (text) - 1, t);  // shortest form
    *result.ptr = 0;
    return (t > 0.0f ? "+" : "") + juce::String (text) + " dB";
}

float SorvanePlotPanel::curveInput (int i)
{
    // The points step down by 0.85 dB from 12 dB: point 0 is 12 and point 119 is -89.15. The last
    // point (120) jumps to -113.
    return i >= numCurvePoints - 1 ? -113.0f : 12.0f + (float) i * -0.85f;
}

void SorvanePlotPanel::copyCurveSettings (const KneeCurve& from, KneeCurve& to)
{
    // Each atomic setting is loaded once into the plain copy, and the copy then builds its own
    // table.
    to.threshold = from.threshold.load();
    to.ratio = from.ratio.load();
    to.kneeWidth = from.kneeWidth.load();
    to.kneeDepth = from.kneeDepth.load();
    to.kneeSlope = from.kneeSlope.load();
    to.range = from.range.load();
    to.limiter = from.limiter.load();
    rebuildKneeCurve (to);
}

//==============================================================================
// Positions from the display are its own coordinates (the plot area's origin included), so
// offsets across the area are taken relative to the area's top: the grid, the curve and the
// marks then meet on the same rows and columns for the same level.
void SorvanePlotPanel::paintPlot (cmn::SpectrumComp& c, juce::Graphics& g, const juce::Rectangle<int>& area)
{
    { const juce::ScopedLock gl (c.gridLock); }

    if (c.dbLines.isEmpty())
        return;

    const auto ax = (float) area.getX(), ay = (float) area.getY();
    const auto aw = (float) area.getWidth(), ah = (float) area.getHeight();
    const auto z = c.zeroDbY;
    // The scale comes from the lowest grid line relative to the 0 dB row. A last line at 0 dB
    // would make the divisor zero, so painting stops there.
    const auto& last = c.dbLines.getReference (c.dbLines.size() - 1);

    if (last.dB == 0.0)
        return;

    // Pixels per dB. For example, zeroDbY 20 and a last line at y 220 for -40 dB give 200 / 40 =
    // 5.
    const auto ppd = (last.y - z) / (float) (0.0 - last.dB);

    if (! normalMode.load())
        return;

    const auto t = threshold.load();
    g.setColour (juce::Colour (thresholdColour));
    // The line is shifted down by 0.75, half the dash thickness. For t = -18 with the numbers
    // above: 20 + 90 + 0.75 = 110.75.
    const auto thresholdY = z - t * ppd + 0.75f;
    drawDashed (g, ax, thresholdY, ax + aw, thresholdY);

    // Only the horizontal threshold dash ignores bit 3. The columns, the vertical marks, the curve
    // and the label all need it.
    if ((showPlots.load() & 8) == 0)
        return;

    g.setColour (juce::Colour (verticalGridColour));
    // Each even-dB row is mirrored into a column at the same offset across as its row lies down.
    // For example, -6 dB is drawn and -3 dB is skipped.
    for (const auto& line : c.dbLines)
        if (juce::roundToInt (line.dB) % 2 == 0)
            g.fillRect (juce::Rectangle<float> (ax + (line.y - ay), ay, 1.0f, ah));

    // This is the threshold row's offset taken across the area, with the same 0.75 shift.
    const auto tx = ax + (z - ay) - t * ppd + 0.75f;
    g.setColour (juce::Colour (thresholdColour));
    drawDashed (g, tx, ay, tx, ay + ah);

    g.setColour (juce::Colour (zeroDbColour));
    drawDashed (g, ax + (z - ay), ay, ax + (z - ay), ay + ah);

    // The curve is rebuilt when it has no segments or was built for another area.
    if (! (cmn::LevelMeterTimeline::hasSegments (curvePath) && curveArea == area))
        rebuildCurve (area, ppd);

    if (cmn::LevelMeterTimeline::hasSegments (curvePath))
    {
        g.setColour (juce::Colour (transferCurveColour));
        // The curve is stroked 3 pixels wide with mitered joins and butt ends.
        g.strokePath (curvePath, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (juce::Colour (thresholdColour));
    g.setFont (juce::Font (14.0f, juce::Font::plain));
    // The label sits in a 40x20 box to the right of the vertical threshold mark, along the area's
    // bottom.
    g.drawText (thresholdLabel (t), juce::Rectangle<float> (tx + 10.0f, ay + ah - 20.0f, 40.0f, 20.0f),
                juce::Justification::centredTop, true);
}

void SorvanePlotPanel::rebuildCurve (const juce::Rectangle<int>& area, float ppd)
{
    curvePath.clear();

    if (comp == nullptr || processor == nullptr)
    {
        curveArea = {};
        return;
    }

    // The area is recorded even without a normal engine. With an empty path, paintPlot still
    // retries on each paint.
    curveArea = area;

    if (processor->normalEngine == nullptr)
        return;

    KneeCurve settings;
    copyCurveSettings (processor->normalEngine->curve, settings);

    for (int i = 0; i < numCurvePoints; ++i)
    {
        const auto in = curveInput (i);
        // The static curve gives a change in dB, which is added to the input level to get the
        // output level.
        const auto out = in + CompressorEngine::staticCurve (settings, in);
        // Higher levels lie toward the top left. With ppd 5, an input of -18 lies (12 + 18) * 5 =
        // 150 pixels from the left edge.
        const juce::Point<float> point ((12.0f - in) * ppd + (float) area.getX(), (12.0f - out) * ppd + (float) area.getY());

        if (i == 0)
            curvePath.startNewSubPath (point);
        else
            curvePath.lineTo (point);
    }
}

bool SorvanePlotPanel::plotNeedsFrame()
{
    const auto shown = (showPlots.load() & 4) != 0 && grTimeline != nullptr;
    // A frame is needed when bit 2 has changed since the last render, so the reduction appears or
    // vanishes, or while the shown timeline has new data.
    return shown != grDrawn || (shown && grTimeline->needsFrame());
}

void SorvanePlotPanel::renderPlot (cmn::SpectrumComp& c, juce::NanoVGGraphicsContext& g, const juce::Rectangle<int>& area)
{
    auto* ctx = g.getContext();
    // The flag is recorded before any early return, so plotNeedsFrame compares against what this
    // pass chose even when it draws nothing.
    grDrawn = (showPlots.load() & 4) != 0 && grTimeline != nullptr;

    if (ctx == nullptr || area.getWidth() <= 0 || area.getHeight() <= 0 || grTimeline == nullptr || (showPlots.load() & 4) == 0)
        return;

    // The timeline advances once per rendered frame, and only while it is shown.
    grTimeline->advance();

    if (! cmn::LevelMeterTimeline::hasSegments (grTimeline->path))
        return;

    // The reduction hangs from the 0 dB row down to the area's bottom.
    const auto z = c.zeroDbY;
    // The scissor is intersected with the existing one, so nothing is drawn above the 0 dB row.
    nvgIntersectScissor (ctx, (float) area.getX(), z, (float) area.getWidth(), (float) area.getBottom() - z);
    c.drawCurve (ctx, grTimeline->path, grStrokeColour, grFillColour,
                 cmn::SpectrumComp::gradientFill | cmn::SpectrumComp::belowZeroDb, 0.75f);
}
