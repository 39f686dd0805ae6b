#include "product/editor/timeline/RoundPathCorners.h"

#include <cmath>
#include <vector>

namespace cmn
{
namespace
{
// The path as a flat list of elements: a kind followed by its coordinates.
enum Kind : int { moveKind, lineKind, quadKind, cubicKind, closeKind };

struct Element
{
    int kind;
    float p[6];
};

double lengthOf (float x1, float y1, float x2, float y2) noexcept
{
    return std::hypot ((double) (x1 - x2), (double) (y1 - y2));
}

// Both lists keep their storage between calls on the same thread.
std::vector<Element>& sourceScratch()
{
    thread_local std::vector<Element> elements;
    return elements;
}

std::vector<Element>& resultScratch()
{
    thread_local std::vector<Element> elements;
    return elements;
}

void readPath (const juce::Path& path, std::vector<Element>& out)
{
    out.clear();

    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: out.push_back ({ moveKind, { it.x1, it.y1 } }); break;
            case juce::Path::Iterator::lineTo:          out.push_back ({ lineKind, { it.x1, it.y1 } }); break;
            case juce::Path::Iterator::quadraticTo:     out.push_back ({ quadKind, { it.x1, it.y1, it.x2, it.y2 } }); break;
            case juce::Path::Iterator::cubicTo:         out.push_back ({ cubicKind, { it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 } }); break;
            case juce::Path::Iterator::closePath:       out.push_back ({ closeKind, {} }); break;
            default: break;
        }
    }
}

// The end point of an element (the point a following segment starts from).
void endOf (const Element& e, float& x, float& y) noexcept
{
    switch (e.kind)
    {
        case quadKind:  x = e.p[2]; y = e.p[3]; break;
        case cubicKind: x = e.p[4]; y = e.p[5]; break;
        default:        x = e.p[0]; y = e.p[1]; break;
    }
}

// The last coordinate pair written into the result (which a rounded corner pulls back).
float* lastPointOf (std::vector<Element>& out) noexcept
{
    auto& e = out.back();

    switch (e.kind)
    {
        case quadKind:  return e.p + 2;
        case cubicKind: return e.p + 4;
        default:        return e.p;
    }
}

// Pulls the last point written (the corner at `join`) back towards `start` by the radius, at
// most halfway.
void pullBackLastPoint (std::vector<Element>& out, float startX, float startY, float joinX, float joinY, float radius)
{
    const auto len = lengthOf (startX, startY, joinX, joinY);

    if (len > 0)
    {
        const auto propNeeded = juce::jmin (0.5, radius / len);
        auto* last = lastPointOf (out);
        last[0] = (float) (joinX - (joinX - startX) * propNeeded);
        last[1] = (float) (joinY - (joinY - startY) * propNeeded);
    }
}

// The point where the rounded corner at `join` meets the segment towards `end`; false when
// that segment has no length.
bool pointPastCorner (float joinX, float joinY, float endX, float endY, float radius, float& x, float& y)
{
    const auto len = lengthOf (endX, endY, joinX, joinY);

    if (len <= 0)
        return false;

    const auto propNeeded = juce::jmin (0.5, radius / len);
    x = (float) (joinX + (endX - joinX) * propNeeded);
    y = (float) (joinY + (endY - joinY) * propNeeded);
    return true;
}

void roundElements (const std::vector<Element>& in, std::vector<Element>& out, float radius)
{
    out.clear();

    size_t pathStartOut = 0, pathStartIn = 0;
    bool lastWasLine = false, firstWasLine = false;

    for (size_t n = 0; n < in.size(); ++n)
    {
        const auto& e = in[n];

        if (e.kind == moveKind)
        {
            pathStartOut = out.size();
            pathStartIn = n;
            out.push_back (e);
            lastWasLine = false;
            firstWasLine = n + 1 < in.size() && in[n + 1].kind == lineKind;
        }
        else if (e.kind == lineKind || e.kind == closeKind)
        {
            float startX = 0, startY = 0, joinX = 0, joinY = 0, endX, endY;

            if (e.kind == lineKind)
            {
                endX = e.p[0];
                endY = e.p[1];
            }
            else
            {
                endX = in[pathStartIn].p[0];
                endY = in[pathStartIn].p[1];
            }

            // The corner is the end of the previous element, the segment before it starts at
            // the end of the element before that.
            if (n >= 2)
            {
                endOf (in[n - 2], startX, startY);
                endOf (in[n - 1], joinX, joinY);
            }

            if (lastWasLine)
            {
                pullBackLastPoint (out, startX, startY, joinX, joinY, radius);

                float cornerEndX, cornerEndY;
                if (pointPastCorner (joinX, joinY, endX, endY, radius, cornerEndX, cornerEndY))
                    out.push_back ({ quadKind, { joinX, joinY, cornerEndX, cornerEndY } });

                out.push_back ({ lineKind, { endX, endY } });
            }
            else if (e.kind == lineKind)
            {
                out.push_back ({ lineKind, { endX, endY } });
                lastWasLine = true;
            }

            if (e.kind == closeKind)
            {
                if (firstWasLine)
                {
                    endOf (in[n - 1], startX, startY);
                    joinX = endX;
                    joinY = endY;
                    endX = in[pathStartIn + 1].p[0];
                    endY = in[pathStartIn + 1].p[1];

                    pullBackLastPoint (out, startX, startY, joinX, joinY, radius);

                    // The sub-path then starts where the rounded closing corner ends.
                    float cornerEndX, cornerEndY;
                    if (pointPastCorner (joinX, joinY, endX, endY, radius, cornerEndX, cornerEndY))
                    {
                        out.push_back ({ quadKind, { joinX, joinY, cornerEndX, cornerEndY } });
                        out[pathStartOut].p[0] = cornerEndX;
                        out[pathStartOut].p[1] = cornerEndY;
                    }
                }

                out.push_back ({ closeKind, {} });
            }
        }
        else
        {
            lastWasLine = false;
            out.push_back (e);
        }
    }
}

void writePath (const std::vector<Element>& elements, juce::Path& path)
{
    for (const auto& e : elements)
    {
        switch (e.kind)
        {
            case moveKind:  path.startNewSubPath (e.p[0], e.p[1]); break;
            case lineKind:  path.lineTo (e.p[0], e.p[1]); break;
            case quadKind:  path.quadraticTo (e.p[0], e.p[1], e.p[2], e.p[3]); break;
            case cubicKind: path.cubicTo (e.p[0], e.p[1], e.p[2], e.p[3], e.p[4], e.p[5]); break;
            case closeKind: path.closeSubPath(); break;
            default: break;
        }
    }
}
} // namespace

void roundPathCorners (juce::Path& path, int pointCount, float radius)
{
    if (radius <= 0.01f || path.isEmpty())
        return;

    auto& source = sourceScratch();
    auto& result = resultScratch();
    readPath (path, source);
    roundElements (source, result, radius);

    // The result is a new path: non-zero winding, bounds of the points written.
    path.clear();
    path.setUsingNonZeroWinding (true);

    if (pointCount >= 1)
        path.preallocateSpace (((5 * pointCount + 5 * pointCount / 2) / 8) * 8 + 8);

    writePath (result, path);
}

} // namespace cmn
