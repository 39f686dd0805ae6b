// Popup-menu, combo-box and alert-window drawing of PluginLookAndFeel.
#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace cmn
{

//==============================================================================
int PluginLookAndFeel::getAlertWindowButtonHeight() { return getStdButtonHeight(); }

juce::Font PluginLookAndFeel::getAlertWindowMessageFont() { return regularFont; }

juce::Font PluginLookAndFeel::getAlertWindowFont() { return boldFont; }

void PluginLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                     const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const int w = alert.getWidth();
    const int h = alert.getHeight();
    constexpr float corner = 6.0f;

    g.setColour(outlineColour);
    g.drawRoundedRectangle(0.0f, 0.0f, (float) w, (float) h, corner, 2.0f);

    const juce::Rectangle<int> bounds(1, 1, juce::jmax(w - 2, 0), juce::jmax(h - 2, 0));
    g.reduceClipRegion(bounds);
    g.setColour(windowColour);
    g.fillRoundedRectangle(bounds.toFloat(), corner);

    int iconSize = juce::jmin(bounds.getHeight() + 20, 110);
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin(iconSize, textArea.getHeight() + 50);

    int textX = 1;
    const auto type = alert.getAlertType();

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        const juce::Rectangle<float> square(20.0f, 20.0f, (float) iconSize, (float) iconSize);
        juce::Path icon;
        juce::Colour colour;
        juce::juce_wchar character;

        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle(square.getX() + 0.5f * square.getWidth(), square.getY(),
                             square.getRight(), square.getBottom(),
                             square.getX(), square.getBottom());
            icon = icon.createPathWithRoundedCorners(5.0f);
            colour = juce::Colour(0x66ff2a00);
            character = '!';
        }
        else
        {
            icon.addEllipse(square);
            colour = juce::Colour(0x6600b0b9);
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        }

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(juce::Font(0.9f * (float) iconSize, juce::Font::bold),
                             juce::String::charToString(character),
                             square.getX(), square.getY(), square.getWidth(), square.getHeight(),
                             juce::Justification::centred, std::numeric_limits<int>::max());
        glyphs.createPath(icon);
        icon.setUsingNonZeroWinding(false);

        g.setColour(colour);
        g.fillPath(icon);
        textX = 91;
    }

    g.setColour(mainTextColour);
    textLayout.draw(g, juce::Rectangle<int>(textX, 30, bounds.getWidth(),
                                            bounds.getHeight() - getAlertWindowButtonHeight() - 20).toFloat());
}

//==============================================================================
void PluginLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.setColour(menuColour);
    g.fillRect(0, 0, width, height);
}

void PluginLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                          bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                          bool hasSubMenu, const juce::String& text,
                                          const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                          const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = juce::Rectangle<int>(area.getX() + 5, area.getY(), juce::jmax(0, area.getWidth() - 10),
                                      area.getHeight());
        r.removeFromTop(juce::roundToInt(0.5f * (float) r.getHeight() - 0.5f));
        g.setColour(mainTextColour.withAlpha((juce::uint8) 0x4c));
        g.fillRect(r.removeFromTop(1));
        return;
    }

    auto r = juce::Rectangle<int>(area.getX() + 1, area.getY() + 1, juce::jmax(0, area.getWidth() - 2),
                                  juce::jmax(0, area.getHeight() - 2));

    juce::Colour colour;
    if (isActive && isHighlighted)
    {
        g.setColour(menuHighlightColour.brighter(0.05f));
        g.fillRect(r);
        colour = mainTextColour;
    }
    else
    {
        colour = textColour != nullptr ? *textColour : mainTextColour;
        if (! isActive)
            colour = colour.withMultipliedAlpha(0.5f);
    }
    g.setColour(colour);

    const int narrow = juce::jmin(5, area.getWidth() / 20);
    r = juce::Rectangle<int>(r.getX() + narrow, r.getY(), juce::jmax(0, r.getWidth() - 2 * narrow), r.getHeight());

    auto font = getPopupMenuFont();
    const float maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);
    g.setFont(font);

    const auto iconArea = r.removeFromLeft(juce::roundToInt(maxFontHeight));

    if (icon != nullptr)
    {
        icon->drawWithin(g, iconArea.toFloat(),
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft(juce::roundToInt(0.5f * maxFontHeight));
    }
    else if (isTicked)
    {
        const float inset = (float) iconArea.getWidth() / 3.5f;
        const auto dotArea = juce::Rectangle<float>((float) iconArea.getX() + inset, (float) iconArea.getY(),
                                                    juce::jmax(0.0f, (float) iconArea.getWidth() - 2.0f * inset),
                                                    (float) iconArea.getHeight());
        juce::Path dot;
        dot.addEllipse(0.0f, 0.0f, 1.0f, 1.0f);
        g.fillPath(dot, dot.getTransformToScaleToFit(dotArea, true));
    }

    if (hasSubMenu)
    {
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto strip = r.removeFromRight((int) arrowH);
        const float x = (float) strip.getX();
        const float halfH = (float) (r.getY() + r.getHeight() / 2);

        juce::Path arrow;
        arrow.startNewSubPath(x, halfH - 0.5f * arrowH);
        arrow.lineTo(x + 0.6f * arrowH, halfH);
        arrow.lineTo(x, halfH + 0.5f * arrowH);
        g.strokePath(arrow, juce::PathStrokeType(2.0f));
    }

    // One line, cut with an ellipsis when the row is narrower than the text.
    r.removeFromRight(3);
    g.drawText(text, r, juce::Justification::centredLeft, true);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight(font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void PluginLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   const juce::String& sectionName)
{
    g.setFont(getPopupMenuFont().boldened());
    g.setColour(mainTextColour);
    g.drawFittedText(sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                     (int) (0.8f * (float) area.getHeight()), juce::Justification::bottomLeft, 1);
}

void PluginLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                  int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.5f)
        font.setHeight((float) standardMenuItemHeight / 1.5f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt(1.5f * font.getHeight());
    idealWidth = juce::jmin(maxPopupMenuItemWidth, (int) std::ceil(font.getStringWidthFloat(text)) + 2 * idealHeight);
}

//==============================================================================
juce::Font PluginLookAndFeel::getComboBoxFont(juce::ComboBox&) { return regularFont; }

juce::PopupMenu::Options PluginLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label);

    if (auto* editor = box.findParentComponentOfClass<juce::AudioProcessorEditor>())
        options = options.withParentComponent(editor);

    return options;
}

} // namespace cmn
