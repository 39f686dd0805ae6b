/*
 * Paints the frequency labels over a filled background, each centred on its position from
 * computeFreqGridPositions. Positions are computed once in the constructor, and an async update
 * repaints.
 */
#include "eq_editor/FreqScalePanel.h"
#include "eq_editor/FreqGridPositions.h"

#include <cmath>

namespace peq
{
FreqScalePanel::FreqScalePanel(ProEqController<float>& c, UIBase& s, const juce::StringArray& l)
    : controller(c), style(s), labels(l)
{
    computeFreqGridPositions(axis, labels, labelPositions, minorPositions);
    setOpaque(true);
    setInterceptsMouseClicks(false, true);
}

FreqScalePanel::~FreqScalePanel()
{
    // Keeps a pending update from calling repaint on a destroyed panel.
    cancelPendingUpdate();
}

juce::Font FreqScalePanel::labelFont() const
{
    // Height is 1.25 base sizes, clamped to 0.1..10000.
    return juce::Font(juce::jlimit(0.1f, 10000.0f, 1.25f * style.getBaseSize()));
}

juce::Rectangle<float> FreqScalePanel::labelBox(int index) const
{
    const auto font = labelFont();
    // Example: text 40 px wide at position 0.5 of a 600 px strip gives a 50 px box from 275 to
    // 325.
    const float boxWidth = std::ceil(font.getStringWidthFloat(labels[index])) * 1.25f;
    const float centre = labelPositions[index] * (float) getWidth();
    return { centre - boxWidth / 2.0f, 0.0f, boxWidth, (float) getHeight() };
}

void FreqScalePanel::paint(juce::Graphics& g)
{
    g.fillAll(style.getSchemeColour(1));
    g.setFont(labelFont());
    g.setColour(juce::Colour(0xff747175));
    // Text that does not fit its box is cut off with an ellipsis.
    for (int i = 0; i < labelPositions.size(); ++i)
        g.drawText(labels[i], labelBox(i), juce::Justification::centred, true);
}
} // namespace peq
