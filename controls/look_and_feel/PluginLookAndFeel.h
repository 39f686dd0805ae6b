#pragma once

#include <JuceHeader.h>

#include <functional>

namespace cmn
{

// The look and feel shared by the framework's windows, dialogs and controls: a fixed palette,
// a regular and a bold 16 px font made from the embedded typefaces, and five virtual
// accessors that subclasses override to recolour buttons and tooltips.
//
// One shared instance exists per process (getInstance); subclasses and short-lived local
// objects are constructed directly and each carry their own copy of palette and fonts.
class PluginLookAndFeel : public juce::LookAndFeel_V4, public juce::DeletedAtShutdown
{
public:
    // Reads an embedded resource into a block; false when it is not available.
    using ResourceLoader = std::function<bool(int id, juce::MemoryBlock& destination)>;

    // Builds the palette and loads the fonts from the embedded resource store.
    PluginLookAndFeel();
    // As above, with the typefaces taken from `loader` (tests use it to withhold resources).
    explicit PluginLookAndFeel(const ResourceLoader& loader);
    ~PluginLookAndFeel() override;

    // The shared instance, built on first use. Safe from any thread; never returns a
    // partly constructed object.
    static PluginLookAndFeel* getInstance();

    // Resource ids of the embedded regular and bold typefaces.
    static constexpr int regularFontResourceId = 64000;
    static constexpr int boldFontResourceId = 64001;

    juce::Colour frameColour { 0xff17212b };
    juce::Colour frameOverColour { 0xff2c3847 };
    juce::Colour closeOverColour { 0xffe92539 };
    juce::Colour windowColour { 0xff0e1621 };
    juce::Colour panelColour { 0xff17212b };
    juce::Colour accentColour { 0xff276899 };
    juce::Colour outlineColour { 0xff484848 };
    juce::Colour mainTextColour { 0xfffcfcfc };
    juce::Colour dimTextColour { 0xff708499 };
    juce::Colour highlightColour { 0xff6ab2f2 };
    juce::Colour buttonColour { 0xff1d2a39 };
    juce::Colour buttonOverColour { 0xff233446 };
    juce::Colour buttonDownColour { 0xff192532 };
    juce::Colour buttonTextColour { mainTextColour.withAlpha((juce::uint8) 0xbf) };
    juce::Colour menuColour { 0xff17212b };
    juce::Colour menuHighlightColour { 0xff202b36 };
    juce::Colour selectionColour { 0xff2b5278 };
    juce::Colour editorColour { 0xff17212b };

    juce::Font regularFont;
    juce::Font boldFont;

    // True when the embedded regular (and bold) typefaces were loaded.
    bool hasEmbeddedRegularTypeface() const noexcept { return embeddedRegular; }
    bool hasEmbeddedBoldTypeface() const noexcept { return embeddedBold; }

    // Layout used both to measure and to draw tooltips.
    juce::TextLayout layoutTooltipText(const juce::String& text, juce::Colour colour) const;

    // --- juce::LookAndFeel_V4 overrides (buttons, labels, sliders, tooltips, tabs) ---
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isMouseOverButton,
                        bool isButtonDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton,
                          bool isButtonDown) override;
    void drawDrawableButton(juce::Graphics&, juce::DrawableButton&, bool isMouseOverButton,
                            bool isButtonDown) override;

    // --- alert boxes, popup menus and combo boxes ---
    // Alert boxes with an icon are made wide and tall enough for their title and message
    // beside the icon column (see getAlertBoxLayout).
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;

    // Where drawAlertBox puts the parts of an alert box. With an icon, the icon (as wide as its
    // column at most, and above the buttons) has a column of its own at the left and the text
    // starts right of it; for a box made by createAlertWindow, `title` and `message` hold the
    // two wrapped to the text column, as they are drawn (the message from `messageTop` down),
    // and `text` is as high as both. Without an icon, `icon` is empty and the text spans the box.
    struct AlertBoxLayout
    {
        juce::Rectangle<int> icon;
        juce::Rectangle<int> text;
        juce::TextLayout title;
        juce::TextLayout message;
        int messageTop = 0;
    };
    AlertBoxLayout getAlertBoxLayout(juce::AlertWindow&);

    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    // Rows are as wide as their text needs, up to maxPopupMenuItemWidth; a longer text is
    // cut with an ellipsis when drawn.
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                   int standardMenuItemHeight, int& idealWidth,
                                   int& idealHeight) override;
    static constexpr int maxPopupMenuItemWidth = 420;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont(juce::Label&) override;
    int getSliderThumbRadius(juce::Slider&) override;
    juce::Font getSliderPopupFont(juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    int getTabButtonBestWidth(juce::TabBarButton&, int tabDepth) override;

    // --- accessors subclasses override ---
    virtual int getStdButtonHeight();
    virtual juce::Colour& getButtonColour();
    virtual juce::Colour& getButtonOverColour();
    virtual juce::Colour& getButtonDownColour();
    virtual juce::Colour& getButtonTextColour();

    // Sliders whose thumb is an image (the level fader's slider) report it through this
    // interface so that the thumb radius follows the image's proportions.
    class ImageThumbSlider
    {
    public:
        virtual ~ImageThumbSlider() = default;
        virtual juce::Image getThumbImage() const = 0;
    };

private:
    void loadFonts(const ResourceLoader& loader);
    void fitAlertBoxToText(juce::AlertWindow&);

    bool embeddedRegular = false;
    bool embeddedBold = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginLookAndFeel)
};

} // namespace cmn
