#include "product/editor/timeline/LevelMeterTimeline.h"
#include "product/editor/timeline/RoundPathCorners.h"
#include "tests/product/editor/timeline/PathCompare.h"
#include "tests/support/NonFiniteValues.h"

#include <gtest/gtest.h>

#include <functional>

namespace level_meter_timeline_test
{
using cmn::LevelMeterTimeline;
using sorvane_test::polylinePoints;

// A timeline over a value the test sets, with a clock the test drives.
struct TimelineFixture : ::testing::Test
{
    float value = 0.0f;
    LevelMeterTimeline timeline { 250, [this] { return value; } };

    void SetUp() override { timeline.cornerRadius = 0.0f; }  // plain polylines to measure

    // Samples at `seconds` (the clock is in milliseconds).
    int sampleAt (double seconds, float v)
    {
        value = v;
        return timeline.updatePath (seconds);
    }
};

TEST_F (TimelineFixture, FirstAdvanceOnlyStartsTheClockThenOneSamplePerInterval)
{
    timeline.setArea ({ 3, 3, 400, 108 }, { -96.0f, 12.0f });
    EXPECT_DOUBLE_EQ (timeline.interval, 4.0);

    EXPECT_FALSE (timeline.advanceAt (1000.0));
    EXPECT_TRUE (timeline.path.isEmpty());
    EXPECT_DOUBLE_EQ (timeline.lastUpdateMs, 1000.0);

    EXPECT_FALSE (timeline.advanceAt (1003.9));
    EXPECT_TRUE (timeline.advanceAt (1004.0));
    EXPECT_DOUBLE_EQ (timeline.lastUpdateMs, 1004.0);
    EXPECT_DOUBLE_EQ (timeline.getSample (0).time, 1.004);
    EXPECT_TRUE (LevelMeterTimeline::hasSegments (timeline.path));

    EXPECT_FALSE (timeline.advanceAt (1007.0));
    EXPECT_TRUE (timeline.advanceAt (1020.0));
    EXPECT_DOUBLE_EQ (timeline.getSample (1).time, 1.004);
}

TEST_F (TimelineFixture, ValuesMapToRowsOfTheArea)
{
    timeline.setArea ({ 3, 3, 400, 108 }, { -96.0f, 12.0f });

    struct Row { float value; int y; };
    for (auto row : { Row { 12.0f, 3 }, Row { 0.0f, 15 }, Row { -96.0f, 111 }, Row { -48.0f, 63 }, Row { 6.0f, 9 } })
    {
        SCOPED_TRACE (row.value);
        sampleAt (10.0 + row.value, row.value);  // a fresh time, so the newest point is this value
        const auto points = polylinePoints (timeline.path);
        ASSERT_FALSE (points.isEmpty());
        EXPECT_EQ (points.getFirst(), juce::Point<float> (3.0f, (float) row.y));
    }
}

// A value that is not a finite number is drawn on the top or bottom row and scrolls away like
// any other sample: the area is 1.6 s wide at 250 px per second.
TEST_F (TimelineFixture, NonFiniteValuesSitOnTheEdgeRowsAndScrollAway)
{
    timeline.setArea ({ 3, 3, 400, 108 }, { -96.0f, 12.0f });
    double seconds = 10.0;

    for (const auto& bad : sorvane_test::nonFiniteValues)
    {
        SCOPED_TRACE (bad.name);
        sampleAt (seconds, bad.value);
        auto points = polylinePoints (timeline.path);
        ASSERT_FALSE (points.isEmpty());
        EXPECT_EQ (points.getFirst(), juce::Point<float> (3.0f, bad.value < 0.0f ? 111.0f : 3.0f));
        EXPECT_TRUE (std::isfinite (timeline.getSample (0).value));

        for (int i = 0; i < 500; ++i)
            sampleAt (seconds += 0.004, 0.0f);

        points = polylinePoints (timeline.path);
        ASSERT_FALSE (points.isEmpty());
        for (const auto& point : points)
            EXPECT_EQ (point.y, 15.0f) << point.x;
    }
}

// A finite value outside the range lies beyond the edge on its side, where the owner's scissor
// hides it, but never further than the area's height beyond: the row of a far value overflowed
// an int and could land on the other side. It scrolls away like any other sample.
TEST_F (TimelineFixture, FarValuesLieJustBeyondTheirEdgeAndScrollAway)
{
    timeline.setArea ({ 3, 3, 400, 108 }, { -96.0f, 12.0f });
    double seconds = 10.0;

    for (const auto& far : sorvane_test::hugeFiniteValues)
    {
        SCOPED_TRACE (far.name);
        sampleAt (seconds, far.value);
        auto points = polylinePoints (timeline.path);
        ASSERT_FALSE (points.isEmpty());
        const auto y = points.getFirst().y;
        if (far.value > 0.0f)
            EXPECT_TRUE (y < 3.0f && y >= 3.0f - 108.0f) << "above the top row: " << y;
        else
            EXPECT_TRUE (y > 111.0f && y <= 111.0f + 108.0f) << "below the bottom row: " << y;

        for (int i = 0; i < 500; ++i)
            sampleAt (seconds += 0.004, 0.0f);

        points = polylinePoints (timeline.path);
        ASSERT_FALSE (points.isEmpty());
        for (const auto& point : points)
            EXPECT_EQ (point.y, 15.0f) << point.x;
    }
}

TEST_F (TimelineFixture, SamplesScrollAtTheirAgeFromTheLeftEdge)
{
    timeline.setArea ({ 3, 3, 1000, 108 }, { -96.0f, 12.0f });

    // Two seconds of frames at 60 per second, the value counting down so each point is told apart.
    const int frames = 121;
    for (int i = 0; i < frames; ++i)
        sampleAt (100.0 + i / 60.0, -(float) (frames - 1 - i) * 0.5f);

    const auto points = polylinePoints (timeline.path);
    ASSERT_EQ (points.size(), frames + 1);
    EXPECT_EQ (points.getFirst().x, 3.0f);              // newest at the left edge
    EXPECT_EQ (points[frames - 1].x, 503.0f);           // two seconds old: 500 px to the right
    EXPECT_EQ (points.getLast(), juce::Point<float> (1003.0f, points[frames - 1].y));  // level to the right edge

    for (int i = 1; i < frames; ++i)
    {
        const auto step = points[i].x - points[i - 1].x;
        EXPECT_TRUE (step == 4.0f || step == 5.0f) << "step " << step << " at " << i;
    }
}

TEST_F (TimelineFixture, HistoryGrowsWithTheAreaAndRepeatsTheOldestSample)
{
    EXPECT_EQ (timeline.getHistorySize(), 1);
    timeline.setArea ({ 0, 0, 50, 108 }, { -96.0f, 12.0f });
    EXPECT_EQ (timeline.getHistorySize(), 50);

    for (int i = 0; i < 3; ++i)
        sampleAt (1.0 + i * 0.02, -10.0f * (float) i);

    // Three samples 5 px apart, then level from the oldest to the right edge.
    auto points = polylinePoints (timeline.path);
    ASSERT_EQ (points.size(), 4);
    EXPECT_EQ (points[2].x, 10.0f);
    EXPECT_EQ (points[3], juce::Point<float> (50.0f, points[2].y));

    timeline.setArea ({ 0, 0, 80, 108 }, { -96.0f, 12.0f });
    EXPECT_EQ (timeline.getHistorySize(), 80);
    EXPECT_TRUE (timeline.path.isEmpty());
    EXPECT_EQ (timeline.getSample (79).time, timeline.getSample (49).time);
    EXPECT_EQ (timeline.getSample (79).value, timeline.getSample (49).value);

    sampleAt (1.06, -30.0f);
    points = polylinePoints (timeline.path);
    ASSERT_EQ (points.size(), 5);  // the copies share the oldest time: no extra points
    EXPECT_EQ (points.getLast().x, 80.0f);

    timeline.setArea ({ 0, 0, 20, 108 }, { -96.0f, 12.0f });
    EXPECT_EQ (timeline.getHistorySize(), 80);  // never shrinks
}

TEST_F (TimelineFixture, EmptyAreaOrRangeOrNoSourceGiveAnEmptyPath)
{
    struct Setup { juce::Rectangle<int> area; juce::Range<float> range; };
    for (auto s : { Setup { { 3, 3, 0, 108 }, { -96.0f, 12.0f } }, Setup { { 3, 3, 400, 0 }, { -96.0f, 12.0f } },
                    Setup { { 3, 3, 400, 108 }, { -6.0f, -6.0f } } })
    {
        timeline.setArea (s.area, s.range);
        EXPECT_EQ (sampleAt (5.0, -3.0f), 0);
        EXPECT_TRUE (timeline.path.isEmpty());
    }

    LevelMeterTimeline silent (250, {});
    silent.setArea ({ 3, 3, 400, 108 }, { -96.0f, 12.0f });
    EXPECT_EQ (silent.updatePath (5.0), 0);
    EXPECT_TRUE (silent.path.isEmpty());
    EXPECT_EQ (silent.getSample (0).time, 0.0);  // nothing sampled
}

TEST_F (TimelineFixture, CurveStaysSmoothAfterDaysOfUptime)
{
    timeline.setArea ({ 0, 0, 400, 108 }, { -96.0f, 12.0f });
    const double start = 5.0 * 86400.0 * 1000.0;  // five days of uptime, in ms

    timeline.advanceAt (start);
    for (int i = 1; i <= 60; ++i)
        timeline.advanceAt (start + i * 1000.0 / 60.0);

    const auto points = polylinePoints (timeline.path);
    ASSERT_EQ (points.size(), 61);  // 60 samples and the end on the right edge
    for (int i = 1; i < 60; ++i)
    {
        const auto step = points[i].x - points[i - 1].x;
        EXPECT_TRUE (step == 4.0f || step == 5.0f) << "step " << step << " at " << i;
    }
}

TEST_F (TimelineFixture, AdvanceRoundsTheCornersOfTheNewPath)
{
    timeline.cornerRadius = 10.0f;
    timeline.setArea ({ 0, 0, 100, 108 }, { -96.0f, 12.0f });

    LevelMeterTimeline plain (250, [this] { return value; });
    plain.setArea ({ 0, 0, 100, 108 }, { -96.0f, 12.0f });

    timeline.advanceAt (1000.0);
    plain.advanceAt (1000.0);
    for (int i = 1; i <= 5; ++i)
    {
        value = (i % 2 == 0) ? -20.0f : -60.0f;
        timeline.advanceAt (1000.0 + i * 20.0);
        plain.cornerRadius = 0.0f;
        plain.advanceAt (1000.0 + i * 20.0);
    }

    const auto expected = plain.path.createPathWithRoundedCorners (10.0f);
    EXPECT_EQ (sorvane_test::describePath (timeline.path), sorvane_test::describePath (expected));
}
} // namespace level_meter_timeline_test
using namespace level_meter_timeline_test;

// y of an x-ordered polyline at x (the first segment over it); NaN where it has none.
static float curveYAt (const juce::Array<juce::Point<float>>& p, float x)
{
    for (int i = 1; i < p.size(); ++i)
    {
        const auto a = p[i - 1], b = p[i];
        if (x >= juce::jmin (a.x, b.x) && x <= juce::jmax (a.x, b.x))
            return a.x == b.x ? b.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
    return std::numeric_limits<float>::quiet_NaN();
}

// Frames at 60 Hz from `fromMs`, `count` of them; returns the time of the next one.
static double framesAt60Hz (double fromMs, int count, const std::function<void (double)>& frame)
{
    auto t = fromMs;

    for (int i = 0; i < count; ++i, t += 1000.0 / 60.0)
        frame (t);

    return t;
}

TEST_F (TimelineFixture, NeedsAFrameUntilTheLastChangeHasScrolledOutOfTheArea)
{
    timeline.setArea ({ 0, 0, 400, 108 }, { -96.0f, 12.0f });  // 1.6 s of history
    EXPECT_TRUE (timeline.needsFrameAt (1000.0)) << "nothing drawn yet";

    value = -100.0f;
    auto t = framesAt60Hz (1000.0, 150, [this] (double ms) { timeline.advanceAt (ms); });
    EXPECT_FALSE (timeline.needsFrameAt (t)) << "one value across the whole area";

    struct Step { const char* what; double afterMs; bool needs; };  // time since the change
    value = -20.0f;
    EXPECT_TRUE (timeline.needsFrameAt (t)) << "a new value";
    const auto changedAt = t;

    for (const auto& step : { Step { "the change in the middle", 800.0, true },
                              Step { "the change near the right edge", 1550.0, true },
                              Step { "the change past the right edge", 1700.0, false } })
    {
        const auto until = changedAt + step.afterMs;
        for (; t < until; t += 1000.0 / 60.0)
            if (timeline.needsFrameAt (t))
                timeline.advanceAt (t);

        EXPECT_EQ (timeline.needsFrameAt (t), step.needs) << step.what;
    }
}

TEST_F (TimelineFixture, CurveAfterFramesWithoutChangeIsTheOneEveryFrameWouldHaveDrawn)
{
    // One timeline advances every frame; the other only when it needs a frame.
    LevelMeterTimeline everyFrame { 250, [this] { return value; } };
    everyFrame.cornerRadius = 0.0f;

    for (auto* tl : { &timeline, &everyFrame })
        tl->setArea ({ 0, 0, 400, 108 }, { -96.0f, 12.0f });

    value = -30.0f;
    auto t = framesAt60Hz (1000.0, 150, [&] (double ms) { timeline.advanceAt (ms); everyFrame.advanceAt (ms); });

    // Three seconds without a change, then a new value for a few frames.
    int skipped = 0;
    t = framesAt60Hz (t, 180, [&] (double ms)
    {
        if (timeline.needsFrameAt (ms))
            timeline.advanceAt (ms);
        else
            ++skipped;

        everyFrame.advanceAt (ms);
    });
    EXPECT_EQ (skipped, 180);

    value = -6.0f;
    framesAt60Hz (t, 5, [&] (double ms)
    {
        EXPECT_TRUE (timeline.needsFrameAt (ms));
        timeline.advanceAt (ms);
        everyFrame.advanceAt (ms);
    });

    // The same line across the area (the held stretch may have fewer points on it).
    const auto held = polylinePoints (timeline.path), drawn = polylinePoints (everyFrame.path);
    for (int x = 0; x <= 400; ++x)
        ASSERT_NEAR (curveYAt (held, (float) x), curveYAt (drawn, (float) x), 1.0e-3f) << "x " << x;
}
