// The small editor that opens beside a band's handle while the pointer hovers over it: a power
// button, the frequency field and, as the band offers them, gain and Q fields and a type or slope
// selector, all bound to the band's parameters. It places itself next to the handle, away from
// the band's curve, keeps inside the display and follows the handle.
#pragma once

#include "eq_editor/Dragger.h"
#include "eq_editor/FlaggedAsyncUpdater.h"
#include "eq_editor/ParseFieldEntry.h"
#include "eq_widgets/PathButton.h"

#include <JuceHeader.h>
#include <atomic>
#include <memory>
#include <optional>

namespace peq
{
class OverlayPanel;

class BandPopup : public juce::Component,
                  public juce::ComponentListener,
                  public juce::AudioProcessorValueTreeState::Listener,
                  public FlaggedAsyncUpdater
{
public:
    class PopupLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit PopupLookAndFeel(BandPopup& owner);

        void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) override {}
        void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>&, const juce::Rectangle<float>&) override {}
        void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
        juce::Font getPopupMenuFont() override { return font; }
        void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                       int& idealWidth, int& idealHeight) override;
        juce::Component* getParentComponentForMenuOptions(const juce::PopupMenu::Options&) override;
        void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                          int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont(juce::ComboBox&) override { return font; }
        void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
        juce::Font getLabelFont(juce::Label&) override { return font; }

        BandPopup& owner;
        juce::Font font;
        juce::Colour text, background, highlight;
        juce::Component* menuParent = nullptr;
    };

    class PopupComboBox : public juce::ComboBox
    {
    public:
        PopupComboBox(BandPopup& owner, const juce::StringArray& items);
        ~PopupComboBox() override;

    private:
        BandPopup& owner;
    };

    // A value field bound to one band parameter: shows the value in its format and writes what
    // was typed on Return, when the field loses the keyboard focus and when the pop-up closes;
    // Escape drops the entry. While the user has an entry pending, parameter changes leave the
    // text alone.
    class PopupEditor : public juce::TextEditor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::AsyncUpdater
    {
    public:
        PopupEditor(BandPopup& owner, int band, const juce::String& name, EntryField field);
        ~PopupEditor() override;

        virtual void showValue(float plainValue) = 0;
        // The entry as the parameter's normalised value; nothing when it is not a number.
        virtual std::optional<float> textToNormalised(const juce::String& text) = 0;

        void parameterChanged(const juce::String&, float newValue) override;
        void handleAsyncUpdate() override;
        bool keyPressed(const juce::KeyPress&) override;

        // Writes the entry, if the user edited the field and it is a number.
        void commit();
        // Drops the entry and shows the parameter's value again.
        void revert();

        // Whether the text differs from what the field last showed: the user's pending entry.
        bool isEdited() const { return getText() != shownText; }
        juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    protected:
        // The entry's number as the parameter's normalised value, clamped to the range; nothing
        // when the entry is not read whole as a number of this field.
        std::optional<float> normalisedFromText(const juce::String& text) const;

        BandPopup& owner;
        const EntryField field;
        juce::String parameterID;
        juce::RangedAudioParameter* parameter = nullptr;
        juce::String shownText; // the text the field last showed for the parameter

        void show(const juce::String& text);
    };

    class FreqEditor : public PopupEditor
    {
    public:
        FreqEditor(BandPopup& o, int band) : PopupEditor(o, band, "freq", EntryField::frequency) {}
        void showValue(float plainValue) override;
        std::optional<float> textToNormalised(const juce::String& text) override { return normalisedFromText(text); }
    };

    class GainEditor : public PopupEditor
    {
    public:
        GainEditor(BandPopup& o, int band) : PopupEditor(o, band, "gain", EntryField::gain) {}
        void showValue(float plainValue) override;
        std::optional<float> textToNormalised(const juce::String& text) override { return normalisedFromText(text); }
    };

    class QEditor : public PopupEditor
    {
    public:
        QEditor(BandPopup& o, int band) : PopupEditor(o, band, "q", EntryField::q) {}
        void showValue(float plainValue) override;
        std::optional<float> textToNormalised(const juce::String& text) override { return normalisedFromText(text); }
    };

    // Field texts of a plain value.
    static juce::String freqText(float hz);
    static juce::String gainText(float db);
    static juce::String qText(float q);

    // Where the pop-up goes for a handle at (x, y, w, h) in an overlay of oW x oH: +1 below it,
    // -1 above it, by the band type and the handle's height on the display.
    static int preferredSide(int type, float handleCentreY, float overlayHeight);
    // The pop-up's top-left corner for a pop-up of size (w, h), within the overlay.
    static juce::Point<float> placement(juce::Rectangle<float> handle, float w, float h, float overlayWidth,
                                        float overlayHeight, int side, float base);

    // The glow behind the pop-up: 96 x 96 pixels of the colour with a soft-edged alpha profile.
    static juce::Image makeGlowImage(juce::Colour colour);
    static int glowRamp(int distanceFromEdge);
    // The power icon in a 204 x 208 unit box.
    static juce::Path makePowerIcon();

    BandPopup(OverlayPanel& owner, int band);
    ~BandPopup() override;

    void paint(juce::Graphics&) override;
    void resized() override {}
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    void updateLayout();
    // Writes what the user typed into a field and has not yet committed.
    void commitPendingEntries();

    int getBandIndex() const noexcept { return band; }
    OverlayPanel& getOverlay() noexcept { return owner; }
    PathButton* getPowerButton() noexcept { return powerButton.get(); }
    PopupEditor* getFreqField() noexcept { return freqField.get(); }
    PopupEditor* getGainField() noexcept { return gainField.get(); }
    PopupEditor* getQField() noexcept { return qField.get(); }
    PopupComboBox* getTypeSelector() noexcept { return typeSelector.get(); }
    PopupComboBox* getSlopeSelector() noexcept { return slopeSelector.get(); }
    PopupLookAndFeel& getPopupLookAndFeel() noexcept { return *lookAndFeel; }
    const juce::Image& getGlowImage() const noexcept { return glowImage; }
    juce::Point<int> getGlowInsets() const noexcept { return { glowInsetX, glowInsetY }; }

private:
    juce::String bandParameterID(const char* name) const;

    OverlayPanel& owner;
    const int band;
    Dragger& handle;
    std::atomic<int> type { 0 };
    float widthInBase = 0.0f, heightInBase = 0.0f;
    std::unique_ptr<PathButton> powerButton;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;
    std::unique_ptr<PopupEditor> freqField, qField, gainField;
    std::unique_ptr<PopupComboBox> typeSelector, slopeSelector;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ComboBoxAttachment> selectorAttachments;
    std::unique_ptr<PopupLookAndFeel> lookAndFeel;
    juce::Image glowImage;
    int glowInsetX = 0, glowInsetY = 0;

    JUCE_DECLARE_NON_COPYABLE(BandPopup)
};
} // namespace peq
