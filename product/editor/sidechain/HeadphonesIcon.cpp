#include "product/editor/sidechain/HeadphonesIcon.h"

#include <array>
#include <cmath>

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

// A rectangle traced clockwise from its top-left corner, each corner rounded by its own
// radius (top left, top right, bottom right, bottom left).
void addRoundedSlab(juce::Path& path, juce::Rectangle<float> r, std::array<float, 4> radii)
{
    const juce::Point<float> corners[] { r.getTopLeft(), r.getTopRight(), r.getBottomRight(), r.getBottomLeft() };
    // The direction along each edge, from the corner it starts at.
    const juce::Point<float> along[] { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { -1.0f, 0.0f }, { 0.0f, -1.0f } };

    path.startNewSubPath(corners[0] + along[0] * radii[0]);
    for (size_t i = 1; i <= 4; ++i)
    {
        const size_t c = i % 4;
        path.lineTo(corners[c] - along[i - 1] * radii[c]);
        roundCorner(path, corners[c], corners[c] + along[c] * radii[c]);
    }
    path.closeSubPath();
}
} // namespace

juce::Path headphonesPath()
{
    juce::Path path;
    path.setUsingNonZeroWinding(true);

    // The cups: square toward the head, fully rounded away from it.
    const float cupHeight = cupBottom - cupTop;
    addRoundedSlab(path, { 640.0f, cupTop, cupWidth, cupHeight }, { outerRadius, innerRadius, innerRadius, outerRadius });
    addRoundedSlab(path, { 9600.0f - cupWidth, cupTop, cupWidth, cupHeight }, { innerRadius, outerRadius, outerRadius, innerRadius });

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
