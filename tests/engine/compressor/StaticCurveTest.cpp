// The static curve: its point table, the knee, the ratio line, the limiter and the range rule.
#include <gtest/gtest.h>

#include "engine/compressor/BlockMaths.h"
#include "engine/compressor/CompressorEngine.h"

#include <vector>

namespace
{
// Fields are in the order apply() hands them to the setters. The knee spans threshold ± knee, so
// -20 and 6 give -26 to -14 dB.
struct CurveSettings
{
    float threshold, ratio, knee, depth, slope, range;
    bool limiter;
};

// These match the construction values: the point-table test calls no setter and expects exactly
// the knee and Y1 that these settings give.
constexpr CurveSettings engineDefaults { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 60.0f, false };
constexpr CurveSettings productDefaults { -18.0f, 4.0f, 24.0f, 0.33f, 0.5f, 60.0f, false };

void apply (CompressorEngine& e, const CurveSettings& s)
{
    e.setThreshold (s.threshold);
    e.setRatio (s.ratio);
    e.setKneeWidth (s.knee);
    e.setKneeDepth (s.depth);
    e.setKneeSlope (s.slope);
    e.setRange (s.range);
    e.setLimiter (s.limiter);
}

struct CurveRow
{
    const char* what;
    CurveSettings settings;
    float level, expectedChange;
};

// Each expected value is output minus input level. Past the knee end it is (level − T)(1/R − 1),
// so engineDefaults give 10 × -0.5 = -5 at -10 dB, and productDefaults give 38 × -0.75 = -28.5 at
// 20 dB. With the limiter on, the rows fit 1/1000 in place of 1/R: 10 × -0.999 = -9.99, and Y1 at
// the threshold becomes -20 − 4.5 × 0.4995 × 0.5.
const CurveRow curveRows[] = {
    { "below knee", engineDefaults, -40.0f, 0.0f },
    { "knee start", engineDefaults, -26.0f, 0.0f },
    { "lower knee", engineDefaults, -23.0f, -0.09375f },
    { "threshold", engineDefaults, -20.0f, -0.5625f },
    { "upper knee", engineDefaults, -17.0f, -1.59375f },
    { "knee end", engineDefaults, -14.0f, -3.0f },
    { "ratio line", engineDefaults, -10.0f, -5.0f },
    { "full scale", engineDefaults, 0.0f, -10.0f },

    { "product: below knee", productDefaults, -50.0f, 0.0f },
    { "product: knee start", productDefaults, -42.0f, 0.0f },
    { "product: rises above identity", productDefaults, -30.0f, 0.01125f },
    { "product: threshold", productDefaults, -18.0f, -2.2275f },
    { "product: upper knee", productDefaults, -6.0f, -8.98875f },
    { "product: three quarters up", productDefaults, 0.0f, -13.426171875f },
    { "product: knee end", productDefaults, 6.0f, -18.0f },
    { "product: ratio line", productDefaults, 20.0f, -28.5f },

    { "limiter at threshold", { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 60.0f, true }, -20.0f, -1.1238747f },
    { "limiter line", { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 60.0f, true }, -10.0f, -9.99f },
    { "limiter full scale", { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 60.0f, true }, 0.0f, -19.98f },
    { "range 60 counts as 72", { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 60.0f, true }, 60.0f, -72.0f },
    { "range 59 limits", { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 59.0f, true }, 60.0f, -59.0f },

    { "range 3 inside knee", { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 3.0f, false }, -20.0f, -0.5625f },
    { "range 3 on line", { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 3.0f, false }, -10.0f, -3.0f },
    { "range 3 full scale", { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 3.0f, false }, 0.0f, -3.0f },
    { "range 0 in knee", { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 0.0f, false }, -20.0f, 0.0f },
    { "range 0 on line", { -20.0f, 2.0f, 6.0f, 0.5f, 0.5f, 0.0f, false }, 0.0f, 0.0f },
    { "range caps a rise", { -18.0f, 4.0f, 24.0f, 0.33f, 0.5f, 0.005f, false }, -30.0f, 0.005f },

    { "ratio 1 in knee", { -20.0f, 1.0f, 6.0f, 0.5f, 0.5f, 60.0f, false }, -22.0f, 0.0f },
    { "ratio 1 at threshold", { -20.0f, 1.0f, 6.0f, 0.5f, 0.5f, 60.0f, false }, -20.0f, 0.0f },
    { "ratio 1 on line", { -20.0f, 1.0f, 6.0f, 0.5f, 0.5f, 60.0f, false }, 0.0f, 0.0f },
};
} // namespace

TEST (StaticCurve, GivesTheGainChangeOfEachRow)
{
    for (const auto& row : curveRows)
    {
        // A fresh engine per row keeps one row's settings from leaking into the next.
        CompressorEngine engine;
        apply (engine, row.settings);
        // Range caps the size of the change in either direction. Range 3 turns -5 into -3, and
        // range 0.005 turns the +0.01125 rise into +0.005. At 60 dB the limiter gives 80 × -0.999
        // = -79.92, which range 60 stops at -72 and range 59 stops at -59.
        EXPECT_NEAR (CompressorEngine::staticCurve (engine.curve, row.level), row.expectedChange, 2.0e-5f)
            << row.what << " at " << row.level << " dB";
    }
}

TEST (StaticCurve, BlockEvaluationMatchesSingleLevels)
{
    // The block loop may be built for a wider instruction set: it must give the same values.
    for (const auto& settings : { engineDefaults, productDefaults, CurveSettings { -30.0f, 8.0f, 0.0f, 1.0f, 0.0f, 20.0f, true } })
    {
        CompressorEngine engine;
        apply (engine, settings);

        // The sweep runs from -110 to 30 dB in 0.37 dB steps, crossing below the knee, the knee
        // and the line. For the third settings it also crosses a zero-width knee and the 20 dB
        // range.
        std::vector<float> levels;
        for (float l = -110.0f; l <= 30.0f; l += 0.37f)
            levels.push_back (l);
        auto block = levels;
        // gainChanges overwrites the block in place, so `levels` keeps the inputs for the
        // one-level calls. ASSERT_EQ then demands exact equality, not closeness.
        BlockMaths::gainChanges (KneeCurve::Snapshot (engine.curve), block.data(), (int) block.size());

        for (size_t i = 0; i < levels.size(); ++i)
            ASSERT_EQ (block[i], CompressorEngine::staticCurve (engine.curve, levels[i])) << levels[i];
    }
}

TEST (StaticCurve, PointTableOfTheConstructionValues)
{
    CompressorEngine engine;  // no setter called: the table must already be there
    ASSERT_NE (engine.curve.points, nullptr);

    // The table holds three input levels (knee start, threshold, knee end), the outputs at those
    // levels, and three slopes. The slopes are 1 below the knee, (1 − 0.5)/2 + 0.5 = 0.75 at the
    // threshold, and 1/R = 0.5 past the knee. The output -17 is -14 plus the -3 change at the knee
    // end.
    const float expected[KneeCurve::numPoints] = { -26.0f, -20.0f, -14.0f, -26.0f, -20.5625f, -17.0f, 1.0f, 0.75f, 0.5f };
    for (int i = 0; i < KneeCurve::numPoints; ++i)
        EXPECT_FLOAT_EQ (engine.curve.points[i], expected[i]) << "point " << i;

    // At the threshold the change is Y1 − T = -20.5625 + 20.
    EXPECT_FLOAT_EQ (CompressorEngine::staticCurve (engine.curve, -20.0f), -0.5625f);
}

TEST (StaticCurve, DepthAndSlopeShapeTheKneeAtTheThreshold)
{
    // Worked row three: Y1 = -20 − 0.75 × 6 × 0.25 × 0.5 = -20.5625 and M1 = 0.75/2 + 0.25 =
    // 0.625. Depth 0 leaves Y1 on the threshold, and slope 0 leaves M1 at 1/R.
    struct Row { float depth, slope, y1, m1; };
    // R = 2, W = 6, T = -20: Y1 = T - 0.75 W (0.5 - 0.5/R) depth, M1 = (1 - slope)/R + slope.
    const Row rows[] = {
        { 0.0f, 0.0f, -20.0f, 0.5f },
        { 1.0f, 1.0f, -21.125f, 1.0f },
        { 0.5f, 0.25f, -20.5625f, 0.625f },
    };

    for (const auto& r : rows)
    {
        // Only depth and slope change here; the threshold, ratio and knee width keep the
        // construction values the formula assumes.
        CompressorEngine engine;
        engine.setKneeDepth (r.depth);
        engine.setKneeSlope (r.slope);
        EXPECT_FLOAT_EQ (engine.curve.points[KneeCurve::Y1], r.y1) << r.depth;
        EXPECT_FLOAT_EQ (engine.curve.points[KneeCurve::M1], r.m1) << r.slope;
        EXPECT_NEAR (CompressorEngine::staticCurve (engine.curve, -20.0f), r.y1 + 20.0f, 1.0e-5f);
    }
}

TEST (StaticCurve, IsContinuousAcrossTheKneeEdges)
{
    CompressorEngine engine;
    apply (engine, productDefaults);

    // For productDefaults these are the knee start, threshold and knee end (-18 − 24, -18, -18 +
    // 24).
    for (float edge : { -42.0f, -18.0f, 6.0f })
    {
        const float below = CompressorEngine::staticCurve (engine.curve, edge - 0.001f);
        const float above = CompressorEngine::staticCurve (engine.curve, edge + 0.001f);
        // A jump at a join would show as a gap larger than the 0.002 allowed across the 0.002 dB
        // step.
        EXPECT_NEAR (below, above, 0.002f) << "edge " << edge;
    }
}
