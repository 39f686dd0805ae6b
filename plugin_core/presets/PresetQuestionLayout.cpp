/*
 * Draws the preset question boxes and places their buttons, both inside a 10-pixel border with
 * every size clamped at zero. paintQuestion sizes a question-mark glyph to the area above a bottom
 * band of up to 40 pixels and fits the message beside it; layoutButtons lays buttons along the
 * bottom edge on a grid of equal columns.
 */
#include "plugin_core/presets/PresetQuestionLayout.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace cmn
{

void PresetQuestionLayout::paintQuestion(juce::Graphics& g, int w, int h, const juce::String& message,
                                         int maximumLines, float minimumHorizontalScale)
{
    auto* laf = PluginLookAndFeel::getInstance();
    g.fillAll(laf->windowColour);

    const int innerWidth = juce::jmax(0, w - 20);
    // Icon area height: the whole height minus up to 40 pixels for the buttons and 20 for the
    // border, so for h = 200 it is 140.
    const int s = juce::jmax(0, h - juce::jmin(h, 40) - 20);
    const int iconSide = juce::jmin(innerWidth, s);
    // A sixth of the icon area is inset on each side of the glyph; for s = 140, t = 23, so the
    // glyph box starts at (33, 33) and is 94 high.
    const int t = s / 6;

    const juce::Rectangle<float> glyphArea((float) (t + 10), (float) (t + 10), (float) juce::jmax(0, iconSide - 2 * t),
                                           (float) juce::jmax(0, s - 2 * t));
    if (! glyphArea.isEmpty())
    {
        const float fontHeight = juce::jlimit(0.1f, 10000.0f, 0.9f * glyphArea.getHeight());
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(juce::Font(fontHeight, juce::Font::bold), "?", glyphArea.getX(), glyphArea.getY(),
                             glyphArea.getWidth(), glyphArea.getHeight(), juce::Justification::centred, 1);
        juce::Path icon;
        glyphs.createPath(icon);
        g.setColour(juce::Colour(0x6600b0b9));
        g.fillPath(icon);
    }

    g.setColour(laf->mainTextColour);
    g.setFont(laf->regularFont);
    g.drawFittedText(message, iconSide + 10, 30, juce::jmax(0, innerWidth - iconSide), juce::jmax(0, s - 40),
                     juce::Justification::centredLeft, maximumLines, minimumHorizontalScale);
}

void PresetQuestionLayout::layoutButtons(int w, int h, int units, std::initializer_list<juce::Component*> buttons)
{
    const int innerWidth = juce::jmax(0, w - 20);
    const int innerHeight = juce::jmax(0, h - 20);
    // One grid column; for w = 320 and units = 15 it is 20, so the first button sits at x = 50
    // with width 60 and the second at x = 130.
    const int unit = innerWidth / units;
    const int buttonHeight = juce::jmin(innerHeight, 24);
    const int y = 10 + innerHeight - buttonHeight;

    const int margin = juce::jmin(innerWidth, 2 * unit);
    int left = innerWidth - margin;
    int x = 10 + margin;

    bool first = true;
    for (auto* button : buttons)
    {
        if (! first)
        {
            // left holds the width still free, so gaps and widths shrink to zero rather than run
            // past the right edge.
            const int gap = juce::jmin(left, unit);
            left -= gap;
            x += gap;
        }
        first = false;

        const int width = juce::jmin(left, 3 * unit);
        left -= width;
        if (button != nullptr)
            button->setBounds(x, y, width, buttonHeight);
        x += width;
    }
}

} // namespace cmn
