#pragma once
#include <JuceHeader.h>

namespace juce
{
/*  Walks a JUCE path and emits it as NanoVG path commands to a sink with moveTo, lineTo,
    bezierTo, closePath and pathWinding (NanoVG's own calls in the graphics context, a recorder
    in tests).

    Quadratic segments become cubics by NanoVG's nvgQuadTo rule. Each closed sub-path is given
    a winding right after its close, alternating within the path: hole (NVG_CW, 2) first, then
    solid (NVG_CCW, 1), and so on; sub-paths left open get none. The path's own fill rule is
    not consulted.
*/
struct NanoVGPathConverter
{
    static constexpr int holeWinding = 2;  // NVG_CW
    static constexpr int solidWinding = 1; // NVG_CCW

    template <typename Sink>
    static void convert (Sink& sink, const Path& source, const AffineTransform& transform)
    {
        Path path (source);
        path.applyTransform (transform);

        float lastX = 0.0f, lastY = 0.0f;
        int closedCount = 0;

        for (Path::Iterator it (path); it.next();)
        {
            switch (it.elementType)
            {
                case Path::Iterator::startNewSubPath:
                    sink.moveTo (it.x1, it.y1);
                    lastX = it.x1;
                    lastY = it.y1;
                    break;

                case Path::Iterator::lineTo:
                    sink.lineTo (it.x1, it.y1);
                    lastX = it.x1;
                    lastY = it.y1;
                    break;

                case Path::Iterator::quadraticTo:
                {
                    const auto c1x = lastX + 2.0f / 3.0f * (it.x1 - lastX);
                    const auto c1y = lastY + 2.0f / 3.0f * (it.y1 - lastY);
                    const auto c2x = it.x2 + 2.0f / 3.0f * (it.x1 - it.x2);
                    const auto c2y = it.y2 + 2.0f / 3.0f * (it.y1 - it.y2);
                    sink.bezierTo (c1x, c1y, c2x, c2y, it.x2, it.y2);
                    lastX = it.x2;
                    lastY = it.y2;
                    break;
                }

                case Path::Iterator::cubicTo:
                    sink.bezierTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
                    lastX = it.x3;
                    lastY = it.y3;
                    break;

                case Path::Iterator::closePath:
                    sink.closePath();
                    sink.pathWinding ((closedCount++ % 2) == 0 ? holeWinding : solidWinding);
                    break;

                default:
                    break;
            }
        }
    }
};
} // namespace juce
