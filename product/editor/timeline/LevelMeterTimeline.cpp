/*
 * Samples a value source at a fixed interval into a newest-first history and turns that history
 * into a scrolling polyline whose corners are then rounded. advanceAt decides when to sample and
 * calls updatePath, which shifts the history by one slot and maps each sample's age to a pixel
 * column. needsFrameAt lets the caller skip frames while the curve stays flat, and it only moves
 * the newest sample's time forward. The area and range are copied under the lock before they are
 * used.
 */
#include "product/editor/timeline/LevelMeterTimeline.h"

#include "product/editor/timeline/RoundPathCorners.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cmn
{

LevelMeterTimeline::LevelMeterTimeline (int pps, std::function<float()> source)
    : pixelsPerSecond ((double) pps),
      interval (1000.0 / (double) pps),
      history (1, Sample { 0.0, 0.0f }),
      valueSource (std::move (source))
{
}

void LevelMeterTimeline::setArea (juce::Rectangle<int> newArea, juce::Range<float> newRange)
{
    const juce::ScopedLock sl (lock);
    area = newArea;
    valueRange = newRange;

    const auto width = (size_t) juce::jmax (0, newArea.getWidth());

    // The history is never shrunk, so a narrower area keeps its older entries and the drawing loop
    // cuts them off at the right edge.
    if (width > history.size())
        history.resize (width, history.back());

    path.clear();
    path.preallocateSpace (3 * (int) history.size() + 12);
}

bool LevelMeterTimeline::advance()
{
    return advanceAt (juce::Time::getMillisecondCounterHiRes());
}

bool LevelMeterTimeline::advanceAt (double nowMs)
{
    // On the first call the difference below is 0, so the call only starts the clock and returns
    // false.
    if (lastUpdateMs == 0.0)
        lastUpdateMs = nowMs;

    if (nowMs - lastUpdateMs < interval)
        return false;

    lastUpdateMs = nowMs;
    const auto points = updatePath (nowMs / 1000.0);

    // A radius below 1 leaves the polyline's corners sharp, and the point count sizes the storage
    // for the rounded copy.
    if (cornerRadius >= 1.0f)
        roundPathCorners (path, points, cornerRadius);

    return true;
}

bool LevelMeterTimeline::needsFrame()
{
    return needsFrameAt (juce::Time::getMillisecondCounterHiRes());
}

// A value that is not a finite number has no row: +inf and NaN are kept as the top of the
// range, -inf as its bottom, and scroll away like any other sample.
static float rowValue (float value, juce::Range<float> range)
{
    if (std::abs (value) <= std::numeric_limits<float>::max())
        return value;
    return value < 0.0f ? range.getStart() : range.getEnd();
}

bool LevelMeterTimeline::needsFrameAt (double nowMs)
{
    if (valueSource == nullptr)
        return false;

    // Before the first sample, or after a curve that was not flat, a frame is always needed.
    if (lastUpdateMs == 0.0 || ! drawnFlat)
        return true;

    const auto now = nowMs / 1000.0;
    juce::Range<float> range;
    {
        const juce::ScopedLock sl (lock);
        range = valueRange;
    }
    const auto value = rowValue (valueSource(), range);

    if (! isFlat (now, value))
        return true;

    // The history is not shifted here, so a held value spends no slot; only the newest time moves
    // forward.
    history.front().time = now;
    return false;
}

bool LevelMeterTimeline::isFlat (double now, float value) const
{
    // A time of 0 or less marks a slot that was never filled.
    if (history.front().time <= 0.0 || history.front().value != value)
        return false;

    double width = 0.0;
    {
        const juce::ScopedLock sl (lock);
        width = (double) area.getWidth();
    }

    // The curve runs through the samples up to the first one past the right edge.
    for (size_t i = 1; i < history.size() && history[i].time > 0.0; ++i)
    {
        if (history[i].value != value)
            return false;

        // With a width of 300 at 50 pixels per second, a sample 6.04 s old lands 302 px out, past
        // 301. It is still checked before the loop stops, which matches how far updatePath draws.
        if ((now - history[i].time) * pixelsPerSecond > width + 1.0)
            break;
    }

    return true;
}

int LevelMeterTimeline::updatePath (double now)
{
    path.clear();

    if (valueSource == nullptr)
        return 0;

    juce::Rectangle<int> a;
    juce::Range<float> range;
    {
        const juce::ScopedLock sl (lock);
        a = area;
        range = valueRange;
    }

    const auto lo = range.getStart(), hi = range.getEnd();

    const auto value = rowValue (valueSource(), range);
    // Shifting drops the oldest sample, so the history length stays the same.
    std::move_backward (history.begin(), history.end() - 1, history.end());
    history.front() = { now, value };
    // Flatness is judged before the area checks, so needsFrame stays correct even when nothing is
    // drawn.
    drawnFlat = isFlat (now, value);

    // An empty range would make yOf divide by zero.
    if (a.getWidth() <= 0 || a.getHeight() <= 0 || lo == hi)
        return 0;

    const auto x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight();
    // A sample 0.5 s old at 50 pixels per second with x = 10 lands in column 35.
    const auto xOf = [&] (double time) { return juce::roundToInt ((now - time) * pixelsPerSecond + (double) x); };
    // A value outside the range lies beyond its edge, where the owner's scissor hides it, but
    // never further than the area's height: the row of a far one would not even fit an int.
    const auto yOf = [&] (float v)
    {
        const auto span = hi - lo;
        // With a range of -100..12, h = 100 and y = 0, the span is 112 and v = -44 gives 56 * -100
        // / 112 + 100 = 50.
        return juce::roundToInt ((juce::jlimit (lo - span, hi + span, v) - lo) * (float) -h / span + (float) (y + h));
    };

    const auto x0 = xOf (history.front().time);
    const auto y0 = yOf (history.front().value);
    path.startNewSubPath ((float) x, (float) y0);
    int points = 1;
    int lastX = x, lastY = y0;

    if (x0 != x)
    {
        path.lineTo ((float) x0, (float) y0);
        ++points;
        lastX = x0;
    }

    const auto right = x + w;

    if (x0 <= right)
    {
        for (size_t i = 1; i < history.size() && history[i].time > 0.0; ++i)
        {
            const auto xi = xOf (history[i].time);

            // Samples that round to the column already drawn add no point, so there is at most one
            // point per column.
            if (xi != lastX)
            {
                lastY = yOf (history[i].value);
                path.lineTo ((float) xi, (float) lastY);
                ++points;
                lastX = xi;
            }

            // The first sample past the right edge is still drawn, so the last segment crosses the
            // edge.
            if (xi > right)
                break;
        }
    }

    // The curve is carried to the right edge at the last height, and the returned count includes
    // this final point.
    path.lineTo ((float) right, (float) lastY);
    return points + 1;
}

bool LevelMeterTimeline::hasSegments (const juce::Path& p)
{
    // Move and close elements alone draw nothing, so only line and curve elements count.
    for (juce::Path::Iterator it (p); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo
            || it.elementType == juce::Path::Iterator::quadraticTo
            || it.elementType == juce::Path::Iterator::cubicTo)
            return true;

    return false;
}

} // namespace cmn
