#include "product/editor/sidechain/HeadphonesIcon.h"

namespace sorvane_icons
{
namespace
{
constexpr float cupTop = 3840.0f, cupBottom = 7680.0f;
constexpr float cupWidth = 1920.0f;
constexpr float innerRadius = 320.0f, outerRadius = 1280.0f;
constexpr float bandCentre = 5120.0f;
constexpr float bandInnerRadius = 3200.0f, bandThickness = 640.0f;

// A quarter of an ellipse from the current point to `to`, bulging toward `corner`.
void roundCorner(juce::Path& path, juce::Point<float> corner, juce::Point<float> to)
{
    constexpr float k = 0.5522847f;  // cubic control distance of a quarter circle
    const auto from = path.getCurrentPosition();
    path.cubicTo(from + (corner - from) * k, to + (corner - to) * k, to);
}

// One cup, traced clockwise from the top of its outer rounding. `outerX` is the edge away from
// the head, `innerX` the edge toward it.
void addCup(juce::Path& path, float outerX, float innerX)
{
    const float dir = innerX > outerX ? 1.0f : -1.0f;  // from the outer toward the inner edge
    const auto pt = [](float x, float y) { return juce::Point<float>(x, y); };
    const float outerStraight = outerX + dir * outerRadius;
    const float innerStraight = innerX - dir * innerRadius;

    // Walk so that the top edge is always traced left to right (clockwise on screen).
    if (dir > 0.0f)
    {
        path.startNewSubPath(outerStraight, cupTop);
        path.lineTo(innerStraight, cupTop);
        roundCorner(path, pt(innerX, cupTop), pt(innerX, cupTop + innerRadius));
        path.lineTo(innerX, cupBottom - innerRadius);
        roundCorner(path, pt(innerX, cupBottom), pt(innerStraight, cupBottom));
        path.lineTo(outerStraight, cupBottom);
        roundCorner(path, pt(outerX, cupBottom), pt(outerX, cupBottom - outerRadius));
        path.lineTo(outerX, cupTop + outerRadius);
        roundCorner(path, pt(outerX, cupTop), pt(outerStraight, cupTop));
    }
    else
    {
        path.startNewSubPath(innerStraight, cupTop);
        path.lineTo(outerStraight, cupTop);
        roundCorner(path, pt(outerX, cupTop), pt(outerX, cupTop + outerRadius));
        path.lineTo(outerX, cupBottom - outerRadius);
        roundCorner(path, pt(outerX, cupBottom), pt(outerStraight, cupBottom));
        path.lineTo(innerStraight, cupBottom);
        roundCorner(path, pt(innerX, cupBottom), pt(innerX, cupBottom - innerRadius));
        path.lineTo(innerX, cupTop + innerRadius);
        roundCorner(path, pt(innerX, cupTop), pt(innerStraight, cupTop));
    }
    path.closeSubPath();
}
} // namespace

juce::Path headphonesPath()
{
    juce::Path path;
    path.setUsingNonZeroWinding(true);

    addCup(path, 640.0f, 640.0f + cupWidth);
    addCup(path, 9600.0f, 9600.0f - cupWidth);

    // The headband: the ring between the two radii, down to the height of the cups' tops on
    // both sides, where it runs into the cups. Traced clockwise like the cups.
    const float outer = bandInnerRadius + bandThickness;
    const float drop = bandCentre - cupTop;
    const float outerAngle = std::acos(drop / outer);
    const float innerAngle = std::acos(drop / bandInnerRadius);
    path.addCentredArc(bandCentre, bandCentre, outer, outer, 0.0f, -outerAngle, outerAngle, true);
    path.addCentredArc(bandCentre, bandCentre, bandInnerRadius, bandInnerRadius, 0.0f, innerAngle, -innerAngle, false);
    path.closeSubPath();
    return path;
}

juce::MemoryBlock headphonesPathData()
{
    juce::MemoryOutputStream out;
    headphonesPath().writePathToStream(out);
    return out.getMemoryBlock();
}
} // namespace sorvane_icons
