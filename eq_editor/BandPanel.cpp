/*
 * Draws one band's response on the equaliser display: a curve, a translucent fill while the band
 * is selected or highlighted, and a marker line at its frequency. Parameter listeners, on any
 * thread, only store states in atomics and trigger an update. handleAsyncUpdate then sets
 * visibility and opacity and rebuilds both paths from the band's display filter. Each path is
 * built and read under its own lock, by paint and by the copy methods, so a reader never sees a
 * half-built path.
 */
#include "eq_editor/BandPanel.h"
#include "eq_editor/DisplayMaps.h"
#include "engine/eq/BandResponse.h"
#include "engine/eq/constants/BandParamIDs.h"

#include <cmath>

namespace peq
{
namespace
{
constexpr int bandPathCoordinates = 2412;
const char* const viewParameterIDs[] { "selected_band_idx", "highlighted_band_idx" };

// A negative value never matches; any other value is truncated, so 2.7 matches band 2.
bool matchesBand(float value, unsigned long band)
{
    return value >= 0.0f && (unsigned long) value == band;
}
} // namespace

BandPanel::BandPanel(unsigned long index, ProEqController<float>& c, UIBase& s)
    : bandIndex(index), controller(c), style(s)
{
    curve.preallocateSpace(bandPathCoordinates);
    fill.preallocateSpace(bandPathCoordinates);

    auto& params = *controller.processor->parameters;
    auto& view = *controller.processor->view;
    // The stored states are seeded with current values before listening starts; highlighted stays
    // false until its first change.
    for (auto* name : { "used", "powered" })
        if (auto* raw = params.getRawParameterValue(bandParameterID(name)))
            parameterChanged(bandParameterID(name), raw->load());
    if (auto* raw = view.getRawParameterValue("selected_band_idx"))
        parameterChanged("selected_band_idx", raw->load());

    for (auto* name : bandParameterNames)
    {
        listenedIDs.add(bandParameterID(name));
        params.addParameterListener(listenedIDs[listenedIDs.size() - 1], this);
    }
    for (auto* id : viewParameterIDs)
        view.addParameterListener(id, this);

    setInterceptsMouseClicks(false, false);
    setVisible(used.load());
    triggerAsyncUpdate();
}

BandPanel::~BandPanel()
{
    auto& params = *controller.processor->parameters;
    for (auto& id : listenedIDs)
        params.removeParameterListener(id, this);
    for (auto* id : viewParameterIDs)
        controller.processor->view->removeParameterListener(id, this);
    // Listeners are removed first, so no change can trigger a new update after the pending one is
    // cancelled.
    cancelPendingUpdate();
}

juce::String BandPanel::bandParameterID(const char* name) const
{
    return juce::String(makeBandParamID(name, bandIndex));
}

BandFilter& BandPanel::displayFilter() const
{
    return controller.processor->bands[(size_t) juce::jmin<unsigned long>(bandIndex, 2)].displayFilter;
}

void BandPanel::setMaximumDb(float db)
{
    maximumDb.store(db);
    // The paths' vertical scale depends on maximumDb, so they are rebuilt.
    triggerAsyncUpdate();
}

void BandPanel::parameterChanged(const juce::String& id, float value)
{
    if (id == "selected_band_idx")
        selected.store(matchesBand(value, bandIndex));
    else if (id == "highlighted_band_idx")
        highlighted.store(matchesBand(value, bandIndex));
    else
    {
        const auto name = splitBandParamID(id).first;
        if (name == "used")
            used.store(value != 0.0f);
        else if (name == "powered")
            powered.store(value != 0.0f);
    }
    // Every change triggers an update, including changes to band parameters not stored here, so
    // the paths are rebuilt from the display filter.
    triggerAsyncUpdate();
}

void BandPanel::handleAsyncUpdate()
{
    setVisible(used.load());
    setAlpha(powered.load() ? 1.0f : 0.25f);
    updateBandPaths();
    repaint();
}

void BandPanel::resized()
{
    updateBandPaths();
}

void BandPanel::buildResponsePath(juce::Path& path, const float* levels) const
{
    const auto inner = innerArea((float) getWidth(), (float) getHeight());
    const float m = maximumDb.load();
    const auto y = [&](int i) { return display::yForGain(levels[i], inner.top, inner.height, m); };

    // A point is added only when its y has moved at least 0.125 px from the last point added, and
    // the final point is always added. A flat response therefore gives a two-point line across the
    // width.
    float last = y(0);
    path.startNewSubPath(inner.left, last);
    for (int i = 1; i < display::numPoints; ++i)
    {
        const float yi = y(i);
        if (std::abs(yi - last) >= 0.125f || i == display::numPoints - 1)
        {
            path.lineTo(display::xForPoint(i, inner.left, inner.width), yi);
            last = yi;
        }
    }
}

void BandPanel::updateBandPaths()
{
    auto& filter = displayFilter();
    {
        // The response is recomputed under curveLock and read under the filter's read lock while
        // the path is built from it.
        const juce::ScopedLock sl(curveLock);
        computeBandResponse(filter);
        curve.clear();
        const juce::ScopedReadLock responseGuard(filter.responseLock);
        buildResponsePath(curve, filter.response.data());
    }

    const juce::ScopedLock sl(fillLock);
    fill.clear();
    {
        const juce::ScopedReadLock responseGuard(filter.responseLock);
        buildResponsePath(fill, filter.response.data());
    }
    // The fill is closed into an area only while the band is selected or highlighted and its type
    // is 0..7. Otherwise it stays an open copy of the curve, and paint skips it because fillColour
    // is then transparent.
    const int type = filter.type.load();
    if ((selected.load() || highlighted.load()) && type >= 0 && type <= 7)
    {
        // Low-pass, high-pass and band-pass areas reach down to the bottom edge; the others close
        // at half the height.
        const bool toBottom = type == BandFilter::LowPass || type == BandFilter::HighPass || type == BandFilter::BandPass;
        const float w = (float) getWidth(), h = (float) getHeight();
        const float base = toBottom ? h : h / 2.0f;
        fill.lineTo(w, base);
        fill.lineTo(0.0f, base);
        fill.closeSubPath();
    }
}

float BandPanel::curveThickness() const
{
    // With base 16 the curve is 2.4 px wide when selected and 1.2 px otherwise.
    return (selected.load() ? 0.15f : 0.075f) * style.getBaseSize();
}

juce::Colour BandPanel::fillColour() const
{
    const bool sel = selected.load(), hot = highlighted.load();
    if (! powered.load() || ! (sel || hot))
        return juce::Colours::transparentBlack;
    // Selected and highlighted together give a quarter of the colour's alpha, and either one alone
    // an eighth: an opaque colour becomes 64 or 32.
    const float factor = sel && hot ? 0.25f : 0.125f;
    const auto c = style.getBandColour((int) bandIndex);
    return c.withAlpha((juce::uint8) juce::jmin(255, juce::roundToInt((float) c.getAlpha() * factor)));
}

bool BandPanel::markerLine(juce::Line<float>& line) const
{
    auto& filter = displayFilter();
    const int type = filter.type.load();
    if (type < 0 || type > 7)
        return false;

    const auto inner = innerArea((float) getWidth(), (float) getHeight());
    const float m = maximumDb.load();
    const float f = (float) filter.freq.load();
    const float x = display::xForFrequency(f, inner.left, inner.width);

    // The magnitude at the band's own frequency is the product of its stages' magnitudes, read
    // under the design lock, with the stage count capped at maxStages. A magnitude of 0.5 gives
    // about -6.02 dB. Zero stages give 0 dB, and a zero magnitude or anything below -240 dB is
    // floored at -240.
    double magnitude = 1.0;
    size_t stages = 0;
    {
        const juce::ScopedReadLock designGuard(filter.designLock);
        stages = juce::jmin(filter.numStages.load(), BandFilter::maxStages);
        for (size_t j = 0; j < stages; ++j)
            magnitude *= filter.stages[j].coefficients->getMagnitudeForFrequency(f, filter.spec.sampleRate);
    }
    const float responseDb = stages == 0 ? 0.0f
                             : magnitude > 0.0 ? juce::jmax(-240.0f, (float) (20.0 * std::log10(magnitude)))
                                               : -240.0f;

    // The marker's other end is at the band's gain for a peak and at half the gain for the three
    // shelves. For any other type, or when the gain parameter is missing, it is at 0 dB.
    float otherDb = 0.0f;
    if (type == BandFilter::Peak || type == BandFilter::LowShelf || type == BandFilter::HighShelf
        || type == BandFilter::TiltShelf)
    {
        const auto* raw = controller.processor->parameters->getRawParameterValue(bandParameterID("gain"));
        const float gain = raw != nullptr ? raw->load() : 0.0f;
        otherDb = type == BandFilter::Peak ? gain : gain / 2.0f;
    }

    line = { x, display::yForGain(responseDb, inner.top, inner.height, m), x,
             display::yForGain(otherDb, inner.top, inner.height, m) };
    return true;
}

juce::Path BandPanel::copyCurve() const
{
    // Returns a copy taken under the lock, so a caller on another thread gets a whole path.
    const juce::ScopedLock sl(curveLock);
    return curve;
}

juce::Path BandPanel::copyFill() const
{
    const juce::ScopedLock sl(fillLock);
    return fill;
}

void BandPanel::paint(juce::Graphics& g)
{
    const auto colour = style.getBandColour((int) bandIndex);
    {
        // The curve is stroked under curveLock, so a rebuild cannot change it mid-stroke.
        const juce::ScopedLock sl(curveLock);
        g.setColour(colour);
        g.strokePath(curve, juce::PathStrokeType(curveThickness(), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }

    const auto fillIn = fillColour();
    if (! fillIn.isTransparent())
    {
        const juce::ScopedLock sl(fillLock);
        if (! g.getClipBounds().isEmpty() && ! fill.isEmpty())
        {
            g.setColour(fillIn);
            g.fillPath(fill);
        }
    }

    // The marker is 0.065 of the base size wide, about 1 px with base 16.
    juce::Line<float> marker;
    if (markerLine(marker))
    {
        g.setColour(colour);
        g.drawLine(marker, 0.065f * style.getBaseSize());
    }
}
} // namespace peq
