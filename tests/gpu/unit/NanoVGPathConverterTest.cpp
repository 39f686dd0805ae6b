/*
 * Tests the path converter by running juce::Path objects through it into a sink that logs every
 * call as a short token. Straight segments log as "M" or "L" with their coordinates, curves as "B"
 * with their six numbers kept aside, closes as "Z" and winding calls as "W". The tests cover the
 * quadratic-to-cubic rule, hole and solid windings alternating over closed sub-paths, the restart
 * of that alternation on each call, and the transform applied to each point.
 */
#include "gpu/render/NanoVGPathConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using juce::NanoVGPathConverter;

namespace
{
// Has each call the converter makes on its target, so the order of calls can be compared as a
// list.
struct RecordingSink
{
    std::vector<std::string> calls;
    std::vector<float> beziers;
    std::vector<int> windings;

    void moveTo (float x, float y) { calls.push_back ("M" + coords (x, y)); }
    void lineTo (float x, float y) { calls.push_back ("L" + coords (x, y)); }
    void bezierTo (float a, float b, float c, float d, float e, float f)
    {
        calls.push_back ("B");
        beziers.insert (beziers.end(), { a, b, c, d, e, f });
    }
    void closePath() { calls.push_back ("Z"); }
    void pathWinding (int w)
    {
        calls.push_back ("W");
        windings.push_back (w);
    }

    // The int casts truncate, so 2.7 logs as 2; the tests use whole-number points so the tokens
    // stay exact.
    static std::string coords (float x, float y)
    {
        return std::to_string ((int) x) + "," + std::to_string ((int) y);
    }
};

// The triangle is moved along by x, so several added to one path do not overlap.
juce::Path closedTriangle (float x)
{
    juce::Path p;
    p.startNewSubPath (x, 0.0f);
    p.lineTo (x + 4.0f, 0.0f);
    p.lineTo (x + 2.0f, 3.0f);
    p.closeSubPath();
    return p;
}
} // namespace

// The controls of the cubic are two thirds of the way from each end to the quadratic control (3,
// 3): from (0, 0) that gives (2, 2), from (6, 0) it gives (4, 2), then the end (6, 0).
TEST (NanoVGPathConverter, QuadraticBecomesCubicByTwoThirdsRule)
{
    juce::Path p;
    p.startNewSubPath (0.0f, 0.0f);
    p.quadraticTo (3.0f, 3.0f, 6.0f, 0.0f);

    RecordingSink sink;
    NanoVGPathConverter::convert (sink, p, {});

    ASSERT_EQ (sink.beziers.size(), 6u);
    const float expected[] = { 2.0f, 2.0f, 4.0f, 2.0f, 6.0f, 0.0f };

    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR (sink.beziers[(size_t) i], expected[i], 1e-5f) << "coordinate " << i;
}

TEST (NanoVGPathConverter, ClosedSubPathsAlternateHoleAndSolidWinding)
{
    struct Case
    {
        int closedSubPaths;
        std::vector<int> windings;
    };

    // The first closed sub-path is a hole, the second solid, the third a hole again.
    const Case cases[] = {
        { 1, { NanoVGPathConverter::holeWinding } },
        { 2, { NanoVGPathConverter::holeWinding, NanoVGPathConverter::solidWinding } },
        { 3, { NanoVGPathConverter::holeWinding, NanoVGPathConverter::solidWinding, NanoVGPathConverter::holeWinding } },
    };

    for (const auto& c : cases)
    {
        juce::Path p;

        for (int i = 0; i < c.closedSubPaths; ++i)
            p.addPath (closedTriangle ((float) i * 10.0f));

        RecordingSink sink;
        NanoVGPathConverter::convert (sink, p, {});
        EXPECT_EQ (sink.windings, c.windings) << c.closedSubPaths << " closed sub-paths";
    }

    EXPECT_EQ (NanoVGPathConverter::holeWinding, 2);
    EXPECT_EQ (NanoVGPathConverter::solidWinding, 1);
}

TEST (NanoVGPathConverter, WindingRestartsForEveryPathAndSkipsOpenSubPaths)
{
    juce::Path mixed;
    mixed.startNewSubPath (0.0f, 0.0f);
    mixed.lineTo (5.0f, 5.0f); // left open
    mixed.addPath (closedTriangle (20.0f));

    RecordingSink first, second;
    NanoVGPathConverter::convert (first, mixed, {});
    NanoVGPathConverter::convert (second, mixed, {});

    // The open sub-path gets neither "Z" nor "W"; the closed triangle gets "W" straight after its
    // "Z".
    EXPECT_EQ (first.calls, (std::vector<std::string> { "M0,0", "L5,5", "M20,0", "L24,0", "L22,3", "Z", "W" }));
    EXPECT_EQ (first.windings, std::vector<int> { NanoVGPathConverter::holeWinding });
    // The second call starts again from a hole winding, so no count is carried over from an
    // earlier conversion.
    EXPECT_EQ (second.windings, first.windings);
}

TEST (NanoVGPathConverter, AppliesTransformToPoints)
{
    juce::Path p;
    p.startNewSubPath (1.0f, 2.0f);
    p.lineTo (3.0f, 4.0f);

    RecordingSink sink;
    // Scaling comes before translating: (1, 2) becomes (2, 4) and then (12, 24), and (3, 4)
    // becomes (16, 28).
    NanoVGPathConverter::convert (sink, p, juce::AffineTransform::scale (2.0f).translated (10.0f, 20.0f));
    EXPECT_EQ (sink.calls, (std::vector<std::string> { "M12,24", "L16,28" }));
}
