/*
 * Draws the preset combo box and builds and shows its pop-up. paint draws the frame, a "*" when
 * modified, the label's text on one line and the arrow, while resized gives the combo's own label
 * zero bounds so it stays out of sight. showPopup builds a ticked copy of presetMenu (or of the
 * combo's flat list), keeps it in lastShownMenu and shows it inside the editor. popupMenuFinished
 * then hands the chosen id to the preset manager, or selects it directly when no manager is
 * attached.
 */
#include "plugin_core/presets/PluginPresetCombo.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
// Ticks every item of `menu` (recursing into submenus) whose id is `selectedId`, and every
// submenu that leads to it; reports whether anything was ticked.
bool tickSubmenu(int selectedId, juce::PopupMenu& menu)
{
    bool ticked = false;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        auto& item = it.getItem();
        // A submenu is ticked exactly when the recursion ticked something below it.
        if (item.subMenu != nullptr)
            item.isTicked = tickSubmenu(selectedId, *item.subMenu);
        else
            item.isTicked = item.itemID == selectedId;
        ticked = ticked || item.isTicked;
    }
    return ticked;
}
} // namespace

juce::String singleLineText(const juce::String& text)
{
    // Control characters and the Unicode line and paragraph separators all break lines.
    const auto breaksLine = [](juce::juce_wchar c)
    { return c < 0x20 || c == 0x7f || c == 0x85 || c == 0x2028 || c == 0x2029; };

    juce::String result;
    juce::String blanks;
    bool blanksBreak = false;
    // Blanks wait in `blanks` until a non-blank follows, so a trailing run is never appended and
    // trim only has leading blanks to drop; "a \n b" gives "a b", "a  b" stays "a  b".
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == ' ' || breaksLine(c))
        {
            blanks << juce::String::charToString(c);
            blanksBreak = blanksBreak || breaksLine(c);
            continue;
        }
        // A run of blanks that broke the line becomes one blank; plain blanks stay as typed.
        result << (blanksBreak ? juce::String(" ") : blanks) << juce::String::charToString(c);
        blanks.clear();
        blanksBreak = false;
    }
    return result.trim();
}

bool hasNonSeparatorItem(const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}

PluginPresetCombo::PluginPresetCombo(juce::AudioProcessorEditor* ownerEditor)
    : juce::ComboBox(juce::String()), editor(ownerEditor)
{
    setOpaque(true);
}

juce::Label* PluginPresetCombo::findLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}

void PluginPresetCombo::setModified(bool isModified)
{
    modified = isModified;
    repaint();
}

void PluginPresetCombo::paint(juce::Graphics& g)
{
    auto* laf = PluginLookAndFeel::getInstance();
    const int w = getWidth();
    const int h = getHeight();
    // Square corners inside a property panel row, 3 px rounding elsewhere.
    const float corner = findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;

    g.setColour(laf->windowColour);
    g.fillRoundedRectangle(0.0f, 0.0f, (float) w, (float) h, corner);

    g.setColour(laf->outlineColour);
    // The half-pixel inset puts the 1-px outline on whole pixels; jmax keeps the size non-negative
    // for a zero-size combo.
    g.drawRoundedRectangle(0.5f, 0.5f, (float) juce::jmax(w - 1, 0), (float) juce::jmax(h - 1, 0), corner, 1.0f);

    if (modified)
    {
        g.setFont(laf->boldFont);
        g.setColour(laf->highlightColour);
        g.drawText("*", juce::Rectangle<int>(0, 0, 20, h), juce::Justification::centred, false);
    }

    auto* label = findLabel();
    if (label == nullptr || ! label->isBeingEdited())
    {
        // The label's text comes first; with no selection the "nothing selected" text is shown
        // instead.
        auto text = label != nullptr ? label->getText() : getText();
        if (text.isEmpty())
            text = getTextWhenNothingSelected();
        if (text.isNotEmpty())
        {
            g.setFont(laf->regularFont);
            g.setColour(laf->mainTextColour);
            // One line between the modified mark and the arrow, cut with an ellipsis.
            g.drawText(singleLineText(text), juce::Rectangle<int>(20, 0, juce::jmax(0, w - 20 - arrowWidth), h),
                       juce::Justification::centredLeft, true);
        }
    }

    // Integer halving: h = 25 gives 12, so the arrow is a V from w-27 to w-13 with its point 5 px
    // lower at w-20.
    const float half = (float) (h / 2);
    juce::Path arrow;
    arrow.startNewSubPath((float) w - 27.0f, half - 2.0f);
    arrow.lineTo((float) w - 20.0f, half + 3.0f);
    arrow.lineTo((float) w - 13.0f, half - 2.0f);
    g.setColour(laf->mainTextColour.withAlpha((juce::uint8) (isEnabled() ? 0xe6 : 0x33)));
    g.strokePath(arrow, juce::PathStrokeType(2.0f));
}

void PluginPresetCombo::resized()
{
    if (auto* label = findLabel())
        label->setBounds(0, 0, 0, 0);
}

juce::PopupMenu PluginPresetCombo::buildPopupMenu() const
{
    // presetMenu wins as soon as it holds any real item; otherwise the combo's own list is copied.
    const bool fromPresetMenu = hasNonSeparatorItem(presetMenu);
    juce::PopupMenu menu = fromPresetMenu ? presetMenu : *getRootMenu();

    if (hasNonSeparatorItem(menu))
    {
        const int selected = getSelectedId();
        if (fromPresetMenu)
        {
            tickSubmenu(selected, menu);
        }
        else
        {
            // Items with id 0 (headings, separators) keep their state; only real items get ticked
            // or unticked.
            for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            {
                auto& item = it.getItem();
                if (item.itemID != 0)
                    item.isTicked = item.itemID == selected;
            }
        }
    }
    else
    {
        // A disabled placeholder row, so an empty list still opens a menu but nothing can be
        // chosen.
        menu.addItem(1, getTextWhenNoChoicesAvailable(), false, false);
    }

    return menu;
}

void PluginPresetCombo::showPopup()
{
    popupActive = true;

    auto menu = buildPopupMenu();
    menu.setLookAndFeel(&getLookAndFeel());
    lastShownMenu = menu;

    // The look-and-feel call needs a label reference even when the combo has none.
    juce::Label fallbackLabel;
    auto* label = findLabel();
    auto options = getLookAndFeel().getOptionsForComboBoxPopupMenu(*this, label != nullptr ? *label : fallbackLabel);
    if (editor != nullptr)
        options = options.withParentComponent(editor);

    // forComponent passes null to popupMenuFinished if the combo is deleted before the menu
    // closes.
    menu.showMenuAsync(options, juce::ModalCallbackFunction::forComponent(popupMenuFinished, this));
}

void PluginPresetCombo::popupMenuFinished(int result, PluginPresetCombo* combo)
{
    if (combo == nullptr)
        return;

    if (combo->popupActive)
    {
        combo->popupActive = false;
        juce::PopupMenu::dismissAllActiveMenus();
        combo->repaint();
    }
    // Lets the base class open the pop-up again on the next click.
    combo->hidePopup();

    // 0 means the menu closed without a choice.
    if (result == 0)
        return;

    // Through the manager a modified preset first raises the save question; without one the combo
    // selects the id and notifies asynchronously.
    if (auto* manager = combo->presetManager.get())
        manager->selectPreset(result);
    else
        combo->setSelectedId(result, juce::sendNotificationAsync);
}

} // namespace cmn
