/*
 * Implements the drop-down's look. The closed box uses the shared body and text-colour helpers.
 * Its label sits left of the arrow and is coloured from the owner's popup and mouse state. Popup
 * rows use alpha levels for active, highlighted and inactive items. The constructor numbers the
 * items from 1 and installs the look, and the destructor removes it again.
 */
#include "eq_widgets/RegularCombobox.h"

namespace peq
{
using LF = RegularCombobox::LookAndFeel;

LF::LookAndFeel(RegularCombobox* o, UIBase* s, juce::Component* parent) : owner(o), style(s), menuParent(parent)
{
}

bool LF::isOn() const
{
    // On while the menu is open or a mouse button is held on the box or any of its children.
    return owner->isPopupActive() || owner->isMouseButtonDown(true);
}

bool LF::isHighlighted() const
{
    return owner->isMouseOverOrDragging(true);
}

void LF::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only a focused editor gets the translucent fill; otherwise nothing is drawn and the box
    // shows through.
    if (editor.hasKeyboardFocus(true))
    {
        g.setColour(focusedEditorBackground);
        g.fillRect(0, 0, width, height);
    }
}

void LF::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(style->fillTopPressed);
}

void LF::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    // Text alpha is 0xbf for highlighted active rows, 0x80 for other active rows and 0x40 for
    // inactive ones.
    const juce::uint8 baseAlpha = isActive ? (isHighlighted ? 0xbf : 0x80) : 0x40;
    const auto c = schemeTextColour(*style, baseAlpha);

    if (isSeparator)
    {
        // A separator is a line at most one pixel high, drawn roughly halfway down the row. It is
        // inset up to 5 pixels on each side, less on rows narrower than 10.
        auto r = area.reduced(juce::jmin(5, area.getWidth() / 2), 0);
        r.removeFromTop(juce::jmin(r.getHeight(), juce::roundToInt((float) r.getHeight() * 0.5f - 0.5f)));
        g.setColour(c.withAlpha((juce::uint8) 0x4c));
        g.fillRect(r.removeFromTop(juce::jmin(1, r.getHeight())));
        return;
    }

    auto r = area.reduced(1);
    juce::Colour colour = c;
    if (isActive && isHighlighted)
    {
        g.setColour(style->fillTop.brighter(0.05f));
        g.fillRect(r);
    }
    else
    {
        // Inactive rows halve their already low alpha, so 0x40 becomes 32; the clamp keeps the
        // result within a byte.
        const float factor = isActive ? 1.0f : 0.5f;
        colour = c.withAlpha((juce::uint8) juce::jmin(255, juce::roundToInt((float) c.getAlpha() * factor)));
    }

    // Side padding is a twentieth of the row width, capped at 5 pixels. Each cut is clamped, so a
    // narrow row shrinks to zero rather than going negative.
    const int side = juce::jmin(5, area.getWidth() / 20);
    r.removeFromLeft(juce::jmin(side, r.getWidth()));
    r.removeFromRight(juce::jmin(side, r.getWidth()));

    auto font = getPopupMenuFont();
    // The font shrinks until its height is at most the row height over 1.3; a 20-pixel row allows
    // about 15.4.
    const float maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);
    g.setFont(font);

    // A tick column as wide as the row height over 1.3 is reserved whether or not the row is
    // ticked, so the texts of all rows line up.
    auto tickArea = r.removeFromLeft(juce::jmin(r.getWidth(), juce::roundToInt((float) r.getHeight() / 1.3f)));
    if (isTicked)
    {
        // The column is narrowed by width/3.5 on each side, and the dot is fitted with its aspect
        // kept, so it stays round.
        const auto tick = tickArea.toFloat().reduced((float) tickArea.getWidth() / 3.5f, 0.0f);
        juce::Path dot;
        dot.addEllipse(0.0f, 0.0f, 1.0f, 1.0f);
        g.setColour(colour);
        g.fillPath(dot, dot.getTransformToScaleToFit(tick, true));
    }

    if (hasSubMenu)
    {
        // The arrow size follows the menu font's ascent. The right-pointing chevron is stroked 2
        // pixels wide and centred vertically in the row.
        const float a = 0.6f * getPopupMenuFont().getAscent();
        auto strip = r.removeFromRight(juce::jmin(r.getWidth(), (int) a));
        const float left = (float) strip.getX();
        const float centreY = (float) (r.getY() + r.getHeight() / 2);
        juce::Path arrow;
        arrow.startNewSubPath(left, centreY - a / 2.0f);
        arrow.lineTo(left + 0.6f * a, centreY);
        arrow.lineTo(left, centreY + a / 2.0f);
        g.setColour(colour);
        g.strokePath(arrow, juce::PathStrokeType(2.0f));
    }

    r.removeFromRight(juce::jmin(3, r.getWidth()));
    g.setColour(colour);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);
}

juce::Font LF::getPopupMenuFont()
{
    // The base size times the scale, clamped to a usable font height.
    return juce::Font(juce::jlimit(0.1f, 10000.0f, style->getBaseSize() * menuFontScale));
}

void LF::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, standardMenuItemHeight, idealWidth,
                                                    idealHeight);
    // Rows are never narrower than the box, so the open menu is at least as wide as the combobox.
    idealWidth = juce::jmax(idealWidth, owner->getWidth());
}

juce::Component* LF::getParentComponentForMenuOptions(const juce::PopupMenu::Options& options)
{
    // Parent priority: the component given at construction, then the one in the options, then the
    // box's own parent.
    if (menuParent != nullptr)
        return menuParent;
    if (auto* c = options.getParentComponent())
        return c;
    return owner->getParentComponent();
}

juce::Rectangle<float> LF::arrowZone(juce::Rectangle<int> button, int height)
{
    // Example: a height of 20 insets 2 pixels horizontally and 7 vertically, so a 20 by 20 button
    // gives a 16 by 6 zone. Both sizes clamp at zero.
    const float dx = (float) height * 0.1f, dy = (float) height * 0.35f;
    auto b = button.toFloat();
    return { b.getX() + dx, b.getY() + dy, juce::jmax(0.0f, b.getWidth() - 2.0f * dx),
             juce::jmax(0.0f, b.getHeight() - 2.0f * dy) };
}

void LF::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box)
{
    const bool on = box.isPopupActive() || isButtonDown;
    const bool highlighted = box.isMouseOverOrDragging(true);
    const auto bodyStyle = makeBoxStyle(*style, on, highlighted);
    drawBox(*style, g, { 0.0f, 0.0f, (float) width, (float) height }, bodyStyle);

    const auto zone = arrowZone({ buttonX, buttonY, buttonW, buttonH }, height);
    juce::Path arrow;
    // The triangle runs from the zone's top corners down to its bottom centre.
    arrow.startNewSubPath(zone.getTopLeft());
    arrow.lineTo(zone.getTopRight());
    arrow.lineTo(zone.getCentreX(), zone.getBottom());
    arrow.closeSubPath();
    g.setColour(textColourFor(bodyStyle, box.isEnabled(), on, highlighted));
    g.fillPath(arrow);
}

juce::Font LF::getComboBoxFont(juce::ComboBox&)
{
    return getPopupMenuFont();
}

void LF::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label leaves room on the right for a square about one box-height wide and keeps a
    // one-pixel border. It passes clicks through, so the box receives them.
    label.setBounds(1, 1, box.getWidth() - box.getHeight() + 2, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
    label.setJustificationType(juce::Justification::centred);
    label.setMouseCursor(box.getMouseCursor());
    label.setInterceptsMouseClicks(false, false);
}

void LF::drawLabel(juce::Graphics& g, juce::Label& label)
{
    juce::Colour colour;
    // The colour follows the owner, not the label. Disabled boxes use 0x40. On boxes use full
    // alpha, brightened when hovered. Idle boxes use 0xbf when hovered and 0x80 otherwise.
    if (! owner->isEnabled())
        colour = schemeTextColour(*style, 0x40);
    else if (isOn())
        colour = isHighlighted() ? schemeTextColour(*style, 0xff).brighter(0.25f) : schemeTextColour(*style, 0xff);
    else
        colour = schemeTextColour(*style, isHighlighted() ? 0xbf : 0x80);

    g.setColour(colour);
    // Same height as getPopupMenuFont, computed on every paint, so a change to the base size or
    // the scale shows on the next repaint.
    g.setFont(juce::Font(juce::jlimit(0.1f, 10000.0f, style->getBaseSize() * menuFontScale)));
    g.drawFittedText(label.getText(), label.getLocalBounds(), juce::Justification::centred, 1);
}

juce::Font LF::getLabelFont(juce::Label&)
{
    return labelFont;
}

RegularCombobox::RegularCombobox(UIBase& s, juce::Component* menuParent, const juce::StringArray& items)
    : juce::ComboBox(juce::String()), style(&s), lookAndFeel(this, &s, menuParent)
{
    // IDs start at 1 because ComboBox treats 0 as "no selection".
    addItemList(items, 1);
    setLookAndFeel(&lookAndFeel);
    // The mouse wheel cannot change the selection.
    setScrollWheelEnabled(false);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

RegularCombobox::~RegularCombobox()
{
    // Detached before the member look-and-feel is destroyed, so the box never holds a pointer to a
    // dead object.
    setLookAndFeel(nullptr);
}
} // namespace peq
