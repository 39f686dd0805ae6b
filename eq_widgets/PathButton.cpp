/*
 * Draws an icon button in three layers: an optional background fill, then a control body whose
 * look follows the pressed, toggled and hover state, then the stored path mapped into the centred
 * icon area. setPathData replaces the path and caches its bounds, and paintButton uses those
 * bounds to build the mapping. A path with no drawing segments is skipped, so an empty or failed
 * load leaves only the body.
 */
#include "eq_widgets/PathButton.h"

namespace peq
{
namespace
{
// True when the path has at least one element other than a sub-path start or close. A path that
// only moves has nothing to fill, and its bounds cannot anchor the transform.
bool hasSegments(const juce::Path& path)
{
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType != juce::Path::Iterator::startNewSubPath && it.elementType != juce::Path::Iterator::closePath)
            return true;
    return false;
}
} // namespace

PathButton::PathButton(const juce::String& name, UIBase& s) : juce::Button(name), style(&s)
{
}

std::unique_ptr<PathButton> makePathButton(const char* name, UIBase& style)
{
    return std::make_unique<PathButton>(juce::String::fromUTF8(name), style);
}

void PathButton::setPathData(const void* data, size_t numBytes, juce::Colour colour)
{
    // Cleared first, so a null pointer or a zero length leaves an empty icon rather than the
    // previous one.
    icon.clear();
    if (data != nullptr && numBytes > 0)
        icon.loadPathFromData(data, numBytes);
    // An empty rectangle marks a path without segments.
    iconBounds = hasSegments(icon) ? icon.getBounds() : juce::Rectangle<float>();
    iconColour = colour;
    if (isVisible())
        repaint();
}

void PathButton::setBackground(juce::Colour colour)
{
    background = colour;
    // Opacity is only ever switched on here; a later transparent colour leaves the flag as it was.
    if (! colour.isTransparent())
        setOpaque(true);
    repaint();
}

juce::Rectangle<float> PathButton::iconSquare(float width, float height)
{
    const float side = juce::jmin(width, height);
    // Example: 100 by 40 gives a side of 40 placed at (30, 0).
    return { (width - side) / 2.0f, (height - side) / 2.0f, side, side };
}

juce::Rectangle<float> PathButton::iconArea() const
{
    const auto square = iconSquare((float) getWidth(), (float) getHeight());
    // With both margins at 0.3 the icon gets 70% of the square's side and stays centred, so a side
    // of 40 gives a 28 by 28 area.
    return square.withSizeKeepingCentre(square.getWidth() * (1.0f - marginX), square.getHeight() * (1.0f - marginY));
}

void PathButton::paintButton(juce::Graphics& g, bool highlightedState, bool downState)
{
    const bool enabled = isEnabled();
    // A disabled button never draws as on or highlighted, whatever the mouse or toggle state.
    const bool on = enabled && (downState || getToggleState());
    const bool highlighted = enabled && highlightedState;

    if (! background.isTransparent())
        g.fillAll(background);

    auto box = makeBoxStyle(*style, on, highlighted);
    // Zero-alpha colours count as unset and keep the style's text colours.
    if (! iconColour.isTransparent())
        box.normalText = iconColour;
    if (! onColour.isTransparent())
        box.onText = onColour;

    drawBox(*style, g, getLocalBounds().toFloat(), box);

    if (! hasSegments(icon))
        return;

    const auto area = iconArea();
    g.setColour(textColourFor(box, enabled, on, highlighted));
    // Three corner pairs map the icon bounds onto the area, scaling each axis separately, so a
    // non-square icon is stretched to fill it.
    const auto transform = juce::AffineTransform::fromTargetPoints(
        iconBounds.getTopLeft(), area.getTopLeft(), iconBounds.getTopRight(), area.getTopRight(),
        iconBounds.getBottomLeft(), area.getBottomLeft());
    g.fillPath(icon, transform);
}

} // namespace peq
