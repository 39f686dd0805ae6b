/*
 * Draws the equaliser display's grid as a see-through layer that takes no clicks itself, though
 * its children still may. The constructor computes the label and minor positions from the 10 to
 * 22000 axis and the labels. frequencyLineXs and levelLineYs scale those fractions and the level
 * fractions into the inner area for the current size, and paint strokes the resulting lines.
 */
#include "eq_editor/GridPanel.h"
#include "eq_editor/FreqGridPositions.h"

namespace peq
{
namespace
{
const juce::Colour gridGrey { 0xff747175 };
} // namespace

GridPanel::GridPanel(ProEqController<float>& c, UIBase& s, const juce::Array<float>& fractions,
                     const juce::StringArray& l)
    : controller(c), style(s), labels(l), levelFractions(fractions)
{
    computeFreqGridPositions(axis, labels, labelPositions, minorPositions);
    setOpaque(false);
    setInterceptsMouseClicks(false, true);
}

GridPanel::~GridPanel()
{
    // A repaint queued through handleAsyncUpdate must not run after the panel is gone.
    cancelPendingUpdate();
}

juce::Array<float> GridPanel::frequencyLineXs() const
{
    const auto inner = innerArea((float) getWidth(), (float) getHeight());
    juce::Array<float> xs;
    // Label lines come first, then minor ones; with left 20, width 400 and p 0.5 the line sits at
    // x 220.
    for (auto* positions : { &labelPositions, &minorPositions })
        for (float p : *positions)
            xs.add(inner.left + p * inner.width);
    return xs;
}

juce::Array<float> GridPanel::levelLineYs() const
{
    const auto inner = innerArea((float) getWidth(), (float) getHeight());
    juce::Array<float> ys;
    for (float q : levelFractions)
        ys.add(inner.top + q * inner.height);
    return ys;
}

void GridPanel::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    // Vertical lines fade from alpha 0x80, between 20% and 80% of the height, to 0x1a at the top
    // and bottom.
    juce::ColourGradient vertical(gridGrey.withAlpha((juce::uint8) 0x1a), 0.0f, 0.0f,
                                  gridGrey.withAlpha((juce::uint8) 0x1a), 0.0f, h, false);
    vertical.addColour(0.2, gridGrey.withAlpha((juce::uint8) 0x80));
    vertical.addColour(0.8, gridGrey.withAlpha((juce::uint8) 0x80));
    g.setGradientFill(vertical);
    for (float x : frequencyLineXs())
        g.drawLine(x, 0.0f, x, h, 1.0f);

    juce::ColourGradient horizontal(gridGrey.withAlpha((juce::uint8) 0x1a), 0.0f, 0.0f,
                                    gridGrey.withAlpha((juce::uint8) 0x1a), w, 0.0f, false);
    horizontal.addColour(0.15, gridGrey.withAlpha((juce::uint8) 0xcc));
    horizontal.addColour(0.85, gridGrey.withAlpha((juce::uint8) 0xcc));
    g.setGradientFill(horizontal);
    for (float y : levelLineYs())
        g.drawLine(0.0f, y, w, y, 1.0f);
}
} // namespace peq
