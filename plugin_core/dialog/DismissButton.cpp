/*
 * A cross button. The constructor strokes two diagonals of a unit square into crossPath once, and
 * paintButton scales that outline into a small square. It fills the background and the cross with
 * colours chosen by hover, press and enabled state.
 */
#include "plugin_core/dialog/DismissButton.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace cmn
{

DismissButton::DismissButton() : juce::Button("dismiss_btn")
{
    juce::Path segments;
    segments.startNewSubPath(0.0f, 0.0f);
    segments.lineTo(1.0f, 1.0f);
    segments.startNewSubPath(1.0f, 0.0f);
    segments.lineTo(0.0f, 1.0f);
    juce::PathStrokeType(0.15f).createStrokedPath(crossPath, segments);

    setTooltip("Dismiss");
    setWantsKeyboardFocus(false);
}

juce::Colour DismissButton::getCrossColour(bool highlighted, bool down) const
{
    auto* laf = PluginLookAndFeel::getInstance();
    auto colour = highlighted ? laf->mainTextColour : laf->dimTextColour;
    if (down || ! isEnabled())
        colour = colour.withAlpha(pressedAlpha);
    return colour;
}

void DismissButton::clicked()
{
    // Returns the button to its normal state after each click, so it is not left drawn as pressed.
    setState(juce::Button::buttonNormal);
    repaint();
}

void DismissButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    auto* laf = PluginLookAndFeel::getInstance();
    g.fillAll(highlighted ? laf->frameOverColour : laf->panelColour);

    const float h = (float) getHeight();
    const float side = 0.4f * h;
    // A square as wide as the height is centred across the width, then inset by 0.3 of the height:
    // a 40 by 20 button gives x 16, y 6 and side 8.
    const juce::Rectangle<float> square(((float) getWidth() - h) * 0.5f + 0.3f * h, 0.3f * h, side, side);

    g.setColour(getCrossColour(highlighted, down));
    g.fillPath(crossPath, crossPath.getTransformToScaleToFit(square, true));
}

} // namespace cmn
