#pragma once

#include <JuceHeader.h>

#include <functional>
#include <vector>

namespace cmn
{

// A value sampled once per drawn frame (a level or a gain reduction in dB) turned into a
// scrolling curve: the newest sample at the left edge of the area, older samples further to the
// right at a fixed number of pixels per second, one point per pixel column at most, the corners
// rounded.
//
// Threads: advance() and updatePath() run on the render thread, setArea() on the message thread.
// `lock` keeps the area and range consistent; the history itself is shifted and read without
// it, so the owner serialises setArea() with the drawing (the spectrum display holds its render
// lock for both).
//
// Sample times are kept in double-precision seconds: a float of seconds since boot would lose
// sub-pixel resolution after a day of uptime and turn the curve into a staircase.
class LevelMeterTimeline
{
public:
    struct Sample
    {
        double time;  // seconds; 0 = never filled
        float value;
    };

    LevelMeterTimeline (int pixelsPerSecond, std::function<float()> valueSource);
    virtual ~LevelMeterTimeline() = default;

    // Message thread, on layout: the drawing area and the values drawn at its bottom and top.
    // A wider area than before grows the history; the new oldest entries repeat the oldest one.
    void setArea (juce::Rectangle<int> area, juce::Range<float> valueRange);

    // Once per drawn frame: takes one sample when `interval` has passed since the last one
    // (the first call only starts the clock) and rebuilds `path`. Returns whether it sampled.
    bool advance();
    // The same with the time given, in milliseconds of the high-resolution counter.
    bool advanceAt (double nowMs);

    // Samples the value source at `nowSeconds`, rebuilds `path` and returns its point count
    // (0 and an empty path without a source, with an empty area or an empty range).
    int updatePath (double nowSeconds);

    // Render thread, before a frame: whether advancing now would draw another curve than the
    // last one. It would not while the curve drawn last and the one a sample taken now would
    // give are both flat: every sample within the area (and the first one past it) holds the
    // value the source gives now. The held value then counts as sampled now, so that the curve
    // after a later change is the one that frames drawn all along would have given.
    bool needsFrame();
    // The same with the time given, in milliseconds of the high-resolution counter.
    bool needsFrameAt (double nowMs);

    // Whether `path` holds a line or curve segment worth drawing.
    static bool hasSegments (const juce::Path& path);

    int getHistorySize() const noexcept { return (int) history.size(); }
    const Sample& getSample (int index) const noexcept { return history[(size_t) index]; }

    const double pixelsPerSecond;
    const double interval;          // ms between two samples
    double lastUpdateMs = 0.0;      // 0 = not started
    juce::Path path;
    float cornerRadius = 10.0f;

private:
    // Whether every sample the curve at `now` reaches holds `value`.
    bool isFlat (double now, float value) const;

    std::vector<Sample> history;   // newest first
    bool drawnFlat = false;        // the last curve built was flat
    juce::CriticalSection lock;    // guards area and valueRange
    juce::Rectangle<int> area;
    juce::Range<float> valueRange { -100.0f, 12.0f };
    std::function<float()> valueSource;

    JUCE_DECLARE_NON_COPYABLE (LevelMeterTimeline)
};

} // namespace cmn
