// Popup-menu, combo-box and alert-window drawing of PluginLookAndFeel.
#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace cmn
{

//==============================================================================
int PluginLookAndFeel::getAlertWindowButtonHeight() { return getStdButtonHeight(); }

// The message is set in the regular font and the rest of the window's text in the bold one;
// getAlertBoxLayout wraps the message with this font and also takes the gap between title and
// message from its height.
juce::Font PluginLookAndFeel::getAlertWindowMessageFont() { return regularFont; }

juce::Font PluginLookAndFeel::getAlertWindowFont() { return boldFont; }

namespace
{
// An alert box's icon has a column of its own at the left edge; title and message start right
// of it, with a margin on their right and a gap above the buttons.
constexpr int alertIconX = 20;
constexpr int alertIconSize = 60;
// With the icon at x 20 and 60 px wide it ends at x 80, so the text column starts 11 px right of
// it.
constexpr int alertTextX = 91;
constexpr int alertTop = 30;
constexpr int alertRightMargin = 20;
constexpr int alertGapAboveButtons = 16;

// The message of an alert box made by createAlertWindow; the window keeps it to itself.
const juce::Identifier alertMessageProperty { "alertMessage" };

// The lowest y that an alert's icon and text may reach: a gap above its highest button, or
// above its bottom edge when it has none.
int alertContentLimit(const juce::AlertWindow& alert)
{
    // Starts one pixel above the bottom edge and moves up to the top of each Button child; e.g. a
    // box 200 px tall with its buttons at y 150 gives a limit of 150 - 16 = 134.
    int limit = alert.getHeight() - 1;
    for (auto* child : alert.getChildren())
        if (dynamic_cast<const juce::Button*>(child) != nullptr)
            limit = juce::jmin(limit, child->getY());
    return limit - alertGapAboveButtons;
}

// Wraps `text` to `width` at most, then as narrow as it goes without taking another line, so
// that the last line is about as long as the others.
void wrapEvenly(juce::TextLayout& layout, const juce::AttributedString& text, float width)
{
    // The first layout, at the full width, fixes the line count that every narrower try must not
    // go beyond.
    layout.createLayout(text, width);
    const int lines = layout.getNumLines();
    // A single line, or none, has no last line to balance against the others.
    if (lines < 2)
        return;

    // Bisection: tooNarrow always gives more lines than the first layout (or is 0), and wideEnough
    // never does; e.g. a 300 px column takes nine tries to bring the two within 1 px.
    float tooNarrow = 0.0f, wideEnough = width;
    while (wideEnough - tooNarrow > 1.0f)
    {
        const float tried = 0.5f * (tooNarrow + wideEnough);
        layout.createLayout(text, tried);
        (layout.getNumLines() > lines ? tooNarrow : wideEnough) = tried;
    }
    // The last try may have been one that was too narrow, so the layout is rebuilt at the
    // narrowest width known to keep the line count.
    layout.createLayout(text, wideEnough);
}
} // namespace

juce::AlertWindow* PluginLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType iconType,
                                                        int numButtons, juce::Component* associatedComponent)
{
    // The base class builds the window, its buttons and its first size; a null window is handed
    // back unchanged, and only boxes with an icon are reshaped here.
    auto* alert = juce::LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                          numButtons, associatedComponent);
    if (alert != nullptr && iconType != juce::MessageBoxIconType::NoIcon)
    {
        // The window shows at most the first 2048 characters of a message.
        alert->getProperties().set(alertMessageProperty, message.substring(0, 2048));
        // The property has to be set before fitting, because getAlertBoxLayout lays out title and
        // message only when it finds it; without it the text height would come out as 0.
        fitAlertBoxToText(*alert);
    }
    return alert;
}

void PluginLookAndFeel::fitAlertBoxToText(juce::AlertWindow& alert)
{
    // Wider, up to the width of the screen, when a word does not fit into the text column;
    // the buttons stay centred.
    const int width = alert.getWidth();
    // Laid out at the window's current width; textWidth is wider than the text column only when a
    // wrapped line came out wider than that column.
    const auto parts = getAlertBoxLayout(alert);
    const auto textWidth = juce::jmax(parts.title.getWidth(), parts.message.getWidth());
    const int needed = alertTextX + (int) std::ceil(textWidth) + alertRightMargin;
    // Capped at the parent's width, but never below the current width, so the box never gets
    // narrower; e.g. width 400, parent 1920 and 441 needed give 441.
    const int wider = juce::jmin(needed, juce::jmax(width, alert.getParentWidth()));
    if (wider > width)
    {
        // withSizeKeepingCentre widens the box on both sides while the children keep their offsets
        // from its left edge, so the buttons move right by half the growth to stay centred; e.g.
        // (441 - 400) / 2 = 20.
        for (auto* child : alert.getChildren())
            if (dynamic_cast<juce::Button*>(child) != nullptr)
                child->setTopLeftPosition(child->getPosition().translated((wider - width) / 2, 0));
        alert.setBounds(alert.getBounds().withSizeKeepingCentre(wider, alert.getHeight()));
    }

    // Taller, buttons moved down, when the text or the icon would reach the buttons.
    const auto layout = getAlertBoxLayout(alert);
    // The icon's full size counts even when the text is shorter: 30 + 60 = 90.
    const int bottom = juce::jmax(layout.text.getBottom(), alertTop + alertIconSize);
    // E.g. content reaching y 150 against a limit of 134 leaves 16 px missing.
    const int missing = bottom - alertContentLimit(alert);
    if (missing > 0)
    {
        for (auto* child : alert.getChildren())
            if (dynamic_cast<juce::Button*>(child) != nullptr)
                child->setTopLeftPosition(child->getPosition().translated(0, missing));
        // The box grows about its centre while the buttons move down by the full amount, so the
        // text and icon keep their place from the top and the gap above the buttons is restored.
        alert.setBounds(alert.getBounds().withSizeKeepingCentre(alert.getWidth(), alert.getHeight() + missing));
    }
}

PluginLookAndFeel::AlertBoxLayout PluginLookAndFeel::getAlertBoxLayout(juce::AlertWindow& alert)
{
    const int w = alert.getWidth();
    const int h = alert.getHeight();
    AlertBoxLayout layout;

    // A box without an icon keeps the base layout: text from y 30 across the inner width, stopping
    // above the button row and a 20 px gap.
    if (alert.getAlertType() == juce::MessageBoxIconType::NoIcon)
    {
        layout.text = { 1, alertTop, juce::jmax(w - 2, 0), juce::jmax(h - 2 - getAlertWindowButtonHeight() - 20, 0) };
        return layout;
    }

    // The title and the message are wrapped each on its own, evenly; a line of the message's
    // height parts them.
    const int column = juce::jmax(0, w - alertTextX - alertRightMargin);
    // Void for a box that createAlertWindow did not give a message property; its title and message
    // layouts stay empty and its text height is 0.
    const auto message = alert.getProperties()[alertMessageProperty];
    int height = 0;
    if (! message.isVoid())
    {
        const auto wrap = [&](juce::TextLayout& layoutOut, const juce::String& s, const juce::Font& font)
        {
            juce::AttributedString text;
            text.setJustification(juce::Justification::topLeft);
            text.append(s, font, mainTextColour);
            wrapEvenly(layoutOut, text, (float) column);
        };
        wrap(layout.title, alert.getName(), getAlertWindowTitleFont());
        height = (int) std::ceil(layout.title.getHeight());
        if (message.toString().isNotEmpty())
        {
            const auto messageFont = getAlertWindowMessageFont();
            wrap(layout.message, message.toString(), messageFont);
            // The message starts one message-font line below the title; e.g. a title 22 px high
            // with the 16 px font puts it at 30 + 22 + 16 = 68.
            layout.messageTop = alertTop + height + (int) std::ceil(messageFont.getHeight());
            // The text's height runs from alertTop down to the end of the message.
            height = layout.messageTop - alertTop + (int) std::ceil(layout.message.getHeight());
        }
    }

    layout.text = { alertTextX, alertTop, column, height };
    // The icon shrinks, down to 0, when there is less than 60 px between alertTop and the content
    // limit; e.g. a limit of 70 gives a 40 px icon.
    const int iconSize = juce::jlimit(0, alertIconSize, alertContentLimit(alert) - alertTop);
    layout.icon = { alertIconX, alertTop, iconSize, iconSize };
    return layout;
}

void PluginLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                     const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    const int w = alert.getWidth();
    const int h = alert.getHeight();
    constexpr float corner = 6.0f;

    g.setColour(outlineColour);
    g.drawRoundedRectangle(0.0f, 0.0f, (float) w, (float) h, corner, 2.0f);

    const juce::Rectangle<int> bounds(1, 1, juce::jmax(w - 2, 0), juce::jmax(h - 2, 0));
    // Clipping to the inset rectangle keeps the fill and everything drawn after it, icon and text
    // included, inside the outline.
    g.reduceClipRegion(bounds);
    g.setColour(windowColour);
    g.fillRoundedRectangle(bounds.toFloat(), corner);

    const auto layout = getAlertBoxLayout(alert);
    const auto type = alert.getAlertType();

    // The layout's icon is empty when the box is too short for one, and then no icon is drawn.
    if (type != juce::MessageBoxIconType::NoIcon && ! layout.icon.isEmpty())
    {
        const auto square = layout.icon.toFloat();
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
            // Every icon type other than the warning gets a circle; only InfoIcon shows 'i', all
            // others '?'.
            icon.addEllipse(square);
            colour = juce::Colour(0x6600b0b9);
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        }

        juce::GlyphArrangement glyphs;
        // The character is fitted into the same square as the shape, at 90% of its height, on one
        // line.
        glyphs.addFittedText(juce::Font(0.9f * square.getHeight(), juce::Font::bold),
                             juce::String::charToString(character),
                             square.getX(), square.getY(), square.getWidth(), square.getHeight(),
                             juce::Justification::centred, std::numeric_limits<int>::max());
        // The glyph outlines are added to the shape's path; with even-odd filling the area where
        // they overlap the shape stays unfilled, so the character shows as a hole in it.
        glyphs.createPath(icon);
        icon.setUsingNonZeroWinding(false);

        g.setColour(colour);
        g.fillPath(icon);
    }

    g.setColour(mainTextColour);
    // A box without the stored message has no title lines and falls back to the text layout
    // prepared by the base class.
    if (layout.title.getNumLines() > 0)
    {
        const auto text = layout.text.toFloat();
        layout.title.draw(g, text);
        // The message is drawn from messageTop, so the title's wrapped height plus one message
        // line separates the two.
        layout.message.draw(g, text.withTop((float) layout.messageTop));
    }
    else
        textLayout.draw(g, juce::Rectangle<int>(layout.text.getX(), alertTop, bounds.getWidth(),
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
        // Moves the top down to about the middle of the row, so the 1 px line taken next sits
        // halfway down.
        r.removeFromTop(juce::roundToInt(0.5f * (float) r.getHeight() - 0.5f));
        g.setColour(mainTextColour.withAlpha((juce::uint8) 0x4c));
        g.fillRect(r.removeFromTop(1));
        return;
    }

    auto r = juce::Rectangle<int>(area.getX() + 1, area.getY() + 1, juce::jmax(0, area.getWidth() - 2),
                                  juce::jmax(0, area.getHeight() - 2));

    juce::Colour colour;
    // Only an active, highlighted row is filled, and its text always uses the main colour; other
    // rows use the caller's colour when given, at half its alpha when inactive.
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

    // Horizontal padding of up to 5 px, less for rows under 100 px wide; e.g. a 60 px row gets 3.
    const int narrow = juce::jmin(5, area.getWidth() / 20);
    r = juce::Rectangle<int>(r.getX() + narrow, r.getY(), juce::jmax(0, r.getWidth() - 2 * narrow), r.getHeight());

    auto font = getPopupMenuFont();
    // The font is capped so that 1.3 font heights fit in the row; e.g. a 24 px row caps it at
    // about 18.5 px.
    const float maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);
    g.setFont(font);

    // A column as wide as the capped height is always kept at the left, so texts line up whether
    // or not a row has an icon or a tick.
    const auto iconArea = r.removeFromLeft(juce::roundToInt(maxFontHeight));

    if (icon != nullptr)
    {
        icon->drawWithin(g, iconArea.toFloat(),
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // A row with an icon gets a further half column of gap before its text.
        r.removeFromLeft(juce::roundToInt(0.5f * maxFontHeight));
    }
    else if (isTicked)
    {
        // The tick is a dot: the column is narrowed by 1/3.5 of its width on each side and the
        // unit ellipse is scaled to fit with its proportions kept, which gives a circle centred in
        // the column.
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
        // The arrow strip is cut from the text area's right; its size comes from the uncapped menu
        // font's ascent, not the capped one.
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
        // Drawn right-aligned in the same area as the item text, in a font 75% as high and 95% as
        // wide.
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void PluginLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   const juce::String& sectionName)
{
    g.setFont(getPopupMenuFont().boldened());
    g.setColour(mainTextColour);
    // The name sits 12 px in, on a single line whose bottom is at 80% of the header's height.
    g.drawFittedText(sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                     (int) (0.8f * (float) area.getHeight()), juce::Justification::bottomLeft, 1);
}

void PluginLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                  int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator is a tenth of the standard height, or 10 px when none is given; e.g. 25
        // gives 2 by integer division.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    // The font is capped at two thirds of a given standard height, so a row is 1.5 font heights
    // whether or not one is given.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.5f)
        font.setHeight((float) standardMenuItemHeight / 1.5f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt(1.5f * font.getHeight());
    // The text's width plus one row height of space on each side, capped at 420; e.g. text 100.2
    // px wide in a 24 px row gives 101 + 48 = 149.
    idealWidth = juce::jmin(maxPopupMenuItemWidth, (int) std::ceil(font.getStringWidthFloat(text)) + 2 * idealHeight);
}

//==============================================================================
juce::Font PluginLookAndFeel::getComboBoxFont(juce::ComboBox&) { return regularFont; }

juce::PopupMenu::Options PluginLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label);

    // Inside a plugin editor the combo box's menu is made a child of the editor rather than a
    // window of its own.
    if (auto* editor = box.findParentComponentOfClass<juce::AudioProcessorEditor>())
        options = options.withParentComponent(editor);

    return options;
}

} // namespace cmn
