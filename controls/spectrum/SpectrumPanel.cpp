/*
 * Frames one spectrum display with painted axis labels. resized shrinks the display by a left
 * margin while its level grid is on and by a bottom strip while its frequency grid is on. paint
 * fills those margins with labels, each placed by levelLabelBox or frequencyLabelBox, which turn
 * the display's grid positions into panel coordinates. Neither resized nor paint touches the
 * display while it is absent.
 */
#include "controls/spectrum/SpectrumPanel.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace cmn
{

SpectrumPanel::SpectrumPanel (PluginEditor& editor, juce::Render3DManager& renderer, PluginProcessor& processor)
    : PluginPanel (editor)
{
    comp = std::make_unique<SpectrumComp> (renderer, processor);
    comp->setOpaque (true);
    addAndMakeVisible (*comp);
}

SpectrumPanel::~SpectrumPanel()
{
    comp.reset();
}

void SpectrumPanel::resized()
{
    if (comp == nullptr)
        return;

    auto bounds = getLocalBounds();

    // Each margin is capped by the space left, so a narrow panel gives the display zero width
    // rather than a negative one.
    if (comp->showDbGrid)
        bounds.removeFromLeft (juce::jmin (labelMargin, bounds.getWidth()));

    if (comp->showFreqGrid)
        bounds.removeFromBottom (juce::jmin (frequencyLabelHeight, bounds.getHeight()));

    comp->setBounds (bounds);
}

juce::Rectangle<int> SpectrumPanel::levelLabelBox (const SpectrumComp::DbLine& line) const
{
    // The line's row is already in the display's coordinates (the plot area's top included).
    const auto plot = comp->getPlotArea();
    // The 13-px box starts 6 px above the line so it sits about centred on it, but never above the
    // display's top.
    auto top = juce::jmax (0, juce::roundToInt (line.y - 6.0f)) + comp->getY();
    top = juce::jmin (top, comp->getY() + plot.getBottom());

    if (! comp->showFreqGrid)
        top = juce::jmin (top, comp->getY() + plot.getBottom() - 13);

    return { comp->getX() - labelMargin, top, 22, 13 };
}

juce::Rectangle<int> SpectrumPanel::frequencyLabelBox (float frequency) const
{
    const auto plot = comp->getPlotArea();
    const auto centre = (float) (comp->getX() + plot.getX()) + SpectrumComp::frequencyPosition (frequency) * (float) plot.getWidth();
    // For example, with the display at x 24, plot x 0, plot width 400 and position 0.5, the centre
    // is 224 and the left is 199. Near the low end the box is held at the display's left edge.
    const auto left = juce::jmax (comp->getX(), juce::roundToInt (centre - 25.0f));
    return { left, comp->getBottom(), 50, 13 };
}

void SpectrumPanel::paint (juce::Graphics& g)
{
    auto* lf = PluginLookAndFeel::getInstance();
    g.fillAll (lf->panelColour);

    if (comp == nullptr)
        return;

    g.setFont (lf->regularFont.withHeight (labelFontHeight));
    g.setColour (juce::Colours::silver.withAlpha ((juce::uint8) 0x99));

    if (comp->showDbGrid)
    {
        { const juce::ScopedLock gl (comp->gridLock); }

        for (const auto& line : comp->dbLines)
            if (juce::roundToInt (line.dB) % 2 == 0)
            {
                // Laid out whole and right-aligned in its box: "+12" is wider than the box in
                // the regular font, and drawText would cut it to "+1". A wider label grows to
                // the left as far as the panel's edge, then into the gap before the display.
                auto box = levelLabelBox (line).toFloat();
                juce::GlyphArrangement glyphs;
                glyphs.addLineOfText (g.getCurrentFont(), line.label, 0.0f, 0.0f);
                const auto textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();
                if (textWidth > box.getWidth())
                    box = box.withX (juce::jmax (0.0f, box.getRight() - textWidth)).withWidth (textWidth);
                glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                      juce::Justification::centredRight);
                glyphs.draw (g);
            }
    }

    if (comp->showFreqGrid)
    {
        const auto& frequencies = comp->getGridFrequencies();

        // The last grid frequency gets no label.
        for (size_t i = 0; i + 1 < frequencies.size(); ++i)
            g.drawText (SpectrumComp::frequencyLabel (frequencies[i]), frequencyLabelBox (frequencies[i]), juce::Justification::centred, true);

        g.setColour (juce::Colours::silver.withAlpha ((juce::uint8) 0x80));
        // A 1-px rule along the display's bottom edge, at the top of the label strip.
        g.fillRect (comp->getX(), comp->getBottom(), comp->getWidth(), 1);
    }
}

} // namespace cmn
