// The equaliser library's drop-down list: the box is drawn as a control body with a filled
// down-pointing triangle and centred text, the menu in the style record's dark fill with
// scheme-coloured rows. The menu opens inside the menu parent (or the box's parent).
#pragma once

#include "eq_widgets/UIBase.h"

#include <JuceHeader.h>

namespace peq
{
class RegularCombobox : public juce::ComboBox
{
public:
    class LookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        LookAndFeel(RegularCombobox* owner, UIBase* style, juce::Component* menuParent);

        void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) override {}
        void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                               bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                               const juce::String& shortcutKeyText, const juce::Drawable* icon,
                               const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
        void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                       int& idealWidth, int& idealHeight) override;
        juce::Component* getParentComponentForMenuOptions(const juce::PopupMenu::Options&) override;
        void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                          int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont(juce::ComboBox&) override;
        void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
        void drawLabel(juce::Graphics&, juce::Label&) override;
        juce::Font getLabelFont(juce::Label&) override;

        // The triangle's zone inside the box's button rectangle.
        static juce::Rectangle<float> arrowZone(juce::Rectangle<int> button, int height);

        // The box's state as the text and arrow colours see it.
        bool isOn() const;
        bool isHighlighted() const;

        RegularCombobox* owner;
        UIBase* style;
        juce::Font labelFont;
        juce::Colour focusedEditorBackground { 0x26ffffff };
        juce::Component* menuParent;
        float menuFontScale = 1.0f;
    };

    RegularCombobox(UIBase& style, juce::Component* menuParent, const juce::StringArray& items);
    ~RegularCombobox() override;

    LookAndFeel& getComboLookAndFeel() noexcept { return lookAndFeel; }

private:
    UIBase* style;
    LookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE(RegularCombobox)
};
} // namespace peq
