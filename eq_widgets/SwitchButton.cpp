/*
 * Paints a two-way switch as two adjoining control bodies. The half matching the toggle state uses
 * the pressed style and the other half the raised one, with a divider at the centre coloured from
 * the raised style's edges. Each click flips the toggle, and the texts, if any, are drawn in the
 * halves, the selected one larger.
 */
#include "eq_widgets/SwitchButton.h"

namespace peq
{
SwitchButton::SwitchButton(UIBase& s, const juce::StringArray& t) : juce::Button(juce::String()), style(&s), texts(t)
{
    setClickingTogglesState(true);
}

void SwitchButton::setBackground(juce::Colour colour)
{
    background = colour;
    setOpaque(! colour.isTransparent());
    repaint();
}

juce::Rectangle<float> SwitchButton::leftHalf(float width, float height)
{
    return { 0.0f, 0.0f, width / 2.0f, height };
}

juce::Rectangle<float> SwitchButton::rightHalf(float width, float height)
{
    // Starts exactly where the left half ends, so together the halves cover the whole width.
    return { width / 2.0f, 0.0f, width - width / 2.0f, height };
}

void SwitchButton::paintButton(juce::Graphics& g, bool highlightedState, bool)
{
    const bool on = getToggleState();
    const bool enabled = isEnabled();
    const bool highlighted = enabled && highlightedState;
    const float w = (float) getWidth(), h = (float) getHeight();

    if (! background.isTransparent())
        g.fillAll(background);

    // Only the raised half reacts to hover; the pressed style ignores it.
    const auto raised = makeBoxStyle(*style, false, highlighted);
    auto pressed = makeBoxStyle(*style, true, false);
    if (! normalColour.isTransparent())
        pressed.normalText = normalColour;
    if (! onColour.isTransparent())
        pressed.onText = onColour;

    const auto left = leftHalf(w, h), right = rightHalf(w, h);
    drawBox(*style, g, left, on ? raised : pressed);
    drawBox(*style, g, right, on ? pressed : raised);

    // The divider is one line thickness wide, at most half the switch; a base size of 20 gives 1.2
    // pixels.
    const float s = juce::jmin(w / 2.0f, raised.lineThickness);
    g.setColour(on ? raised.darkEdge : raised.lightEdge);
    g.fillRect(w / 2.0f - s, 0.0f, s, h);

    if (texts.isEmpty())
        return;

    const float base = style->getBaseSize();
    auto drawHalf = [&](const juce::String& text, juce::Rectangle<float> area, bool selected)
    {
        g.setFont(juce::Font(base * (selected ? 1.15f : 1.0f)));
        g.setColour(textColourFor(pressed, enabled, selected, highlighted));
        g.drawFittedText(text, area.toNearestInt(), juce::Justification::centred, 1);
    };

    // Off selects the first text in the left half and on the second in the right. A one-entry list
    // leaves the right half blank.
    drawHalf(texts[0], left, ! on);
    if (texts.size() >= 2)
        drawHalf(texts[1], right, on);
}
} // namespace peq
