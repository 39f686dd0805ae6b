/*
 * Checks that cmn::roundPathCorners, which rounds a path in place given the number of elements in
 * it, gives exactly what juce::Path::createPathWithRoundedCorners returns for the same radius.
 * Each case builds a source path and rounds one copy with each function. The two results are then
 * compared element by element, down to the bits of each coordinate, along with their bounds and
 * winding rule. The cases cover open and closed polylines, several sub-paths, curves between
 * lines, repeated points, a tiny radius and an empty path.
 */
#include "product/editor/timeline/RoundPathCorners.h"
#include "tests/product/editor/timeline/PathCompare.h"

#include <gtest/gtest.h>

namespace
{
using sorvane_test::describePath;

// A path builder with the radius to round it by; the name tells the failing case apart through
// SCOPED_TRACE.
struct Case
{
    const char* name;
    std::function<juce::Path()> make;
    float radius;
};

// The first point starts the sub-path and each later one adds a line to it; an empty list gives an
// empty path.
juce::Path polyline (std::initializer_list<juce::Point<float>> points, bool close = false)
{
    juce::Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    // Closing adds its own element, so the last edge of a closed shape runs back to the first
    // point.
    if (close)
        p.closeSubPath();
    return p;
}

// Counts every element the iterator yields, curves and closePath included, so a closed triangle
// counts 4: a start, two lines and the close.
int countPoints (const juce::Path& p)
{
    int n = 0;
    for (juce::Path::Iterator it (p); it.next();)
        ++n;
    return n;
}

TEST (RoundPathCorners, GivesTheSamePathAsJuceForEveryKindOfPath)
{
    const Case cases[] = {
        { "open polyline", [] { return polyline ({ { 3, 50 }, { 40, 10 }, { 90, 60 }, { 150, 20 }, { 200, 20 } }); }, 10.0f },
        { "short segments (radius above half)", [] { return polyline ({ { 0, 0 }, { 4, 3 }, { 8, 0 }, { 9, 7 }, { 30, 7 } }); }, 10.0f },
        { "timeline staircase", [] { return polyline ({ { 3, 15 }, { 7, 15 }, { 11, 40 }, { 15, 38 }, { 403, 38 } }); }, 10.0f },
        { "closed triangle", [] { return polyline ({ { 10, 10 }, { 100, 10 }, { 50, 80 } }, true); }, 8.0f },
        { "closed square, large radius", [] { return polyline ({ { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 } }, true); }, 50.0f },
        { "two sub-paths", [] {
              auto p = polyline ({ { 0, 0 }, { 50, 0 }, { 50, 50 } });
              p.addPath (polyline ({ { 100, 100 }, { 150, 120 }, { 120, 180 } }, true));
              return p; }, 6.0f },
        { "curves between lines", [] {
              juce::Path p;
              p.startNewSubPath (0, 0);
              p.lineTo (30, 0);
              p.quadraticTo (45, 10, 30, 30);
              p.lineTo (10, 40);
              p.lineTo (0, 60);
              p.cubicTo (10, 70, 20, 70, 30, 60);
              p.lineTo (60, 60);
              p.lineTo (60, 90);
              return p; }, 7.5f },
        { "closed path starting with a curve", [] {
              juce::Path p;
              p.startNewSubPath (0, 0);
              p.quadraticTo (20, -10, 40, 0);
              p.lineTo (40, 40);
              p.lineTo (0, 40);
              p.closeSubPath();
              return p; }, 5.0f },
        { "repeated points", [] { return polyline ({ { 5, 5 }, { 5, 5 }, { 25, 5 }, { 25, 5 }, { 25, 30 } }); }, 10.0f },
        { "radius too small to round", [] { return polyline ({ { 0, 0 }, { 10, 0 }, { 10, 10 } }); }, 0.005f },
        { "empty path", [] { return juce::Path(); }, 10.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto source = c.make();
        // JUCE's result is the reference; describePath shows every coordinate's bits, so any float
        // that differs shows as a line that differs.
        const auto expected = source.createPathWithRoundedCorners (c.radius);

        auto rounded = source;
        cmn::roundPathCorners (rounded, countPoints (source), c.radius);

        EXPECT_EQ (describePath (rounded), describePath (expected));
        // describePath sees only elements, so bounds and winding rule are checked on their own.
        EXPECT_EQ (rounded.getBounds(), expected.getBounds());
        EXPECT_EQ (rounded.isUsingNonZeroWinding(), expected.isUsingNonZeroWinding());
    }
}

TEST (RoundPathCorners, ResultUsesNonZeroWindingLikeANewPath)
{
    auto p = polyline ({ { 0, 0 }, { 40, 0 }, { 40, 40 } }, true);
    // An even-odd source: a newly made path uses non-zero winding, so the in-place result must
    // reset the flag rather than keep the source's.
    p.setUsingNonZeroWinding (false);
    const auto expected = p.createPathWithRoundedCorners (4.0f);

    cmn::roundPathCorners (p, 3, 4.0f);

    EXPECT_TRUE (expected.isUsingNonZeroWinding());
    EXPECT_TRUE (p.isUsingNonZeroWinding());
    EXPECT_EQ (describePath (p), describePath (expected));
}
} // namespace
