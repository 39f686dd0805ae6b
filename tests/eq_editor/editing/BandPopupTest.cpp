// The band pop-up: its controls per band, the slope list by type, typed entries, the value
// formats, where it goes beside the handle, and its glow and power icon.
#include "tests/eq_editor/editing/EditingTestSupport.h"

#include <cmath>

using namespace edittest;

namespace
{
using Popup = OverlayFixture;

peq::BandPopup& openPopup(OverlayFixture& f, int band)
{
    f.hover(f.handleCentre(band));
    auto* popup = f.overlay->getPopup();
    EXPECT_NE(popup, nullptr);
    EXPECT_EQ(popup->getBandIndex(), band);
    f.buttonHeld = true; // later hover ticks keep the pop-up wherever its handle goes
    return *popup;
}

void type(juce::TextEditor& field, const juce::String& keys)
{
    for (auto c : keys)
        field.keyPressed(juce::KeyPress(c, 0, c));
}
} // namespace

TEST_F(Popup, ShowsTheControlsTheBandOffers)
{
    struct Case
    {
        int band;
        bool gain, q, typeSelector, slopeSelector;
    };
    for (const Case c : { Case { 0, false, false, false, true }, Case { 1, true, true, true, false },
                          Case { 2, false, false, false, true } })
    {
        auto& popup = openPopup(*this, c.band);
        ASSERT_NE(popup.getPowerButton(), nullptr);
        ASSERT_NE(popup.getFreqField(), nullptr);
        EXPECT_EQ(popup.getGainField() != nullptr, c.gain) << c.band;
        EXPECT_EQ(popup.getQField() != nullptr, c.q) << c.band;
        EXPECT_EQ(popup.getTypeSelector() != nullptr, c.typeSelector) << c.band;
        EXPECT_EQ(popup.getSlopeSelector() != nullptr, c.slopeSelector) << c.band;
        EXPECT_FLOAT_EQ(popup.getAlpha(), 0.8f);
        EXPECT_FALSE(popup.getBounds().isEmpty());
        // Within the overlay's width, a base size above or below its handle.
        const auto& button = handle(c.band).button;
        const auto beside = overlay->getLocalArea(&button, button.getLocalBounds());
        EXPECT_GE(popup.getX(), 0) << c.band;
        EXPECT_LE(popup.getRight(), overlay->getWidth()) << c.band;
        EXPECT_TRUE(std::abs(popup.getY() - (beside.getBottom() + base)) <= 1
                    || std::abs(popup.getBottom() - (beside.getY() - base)) <= 1)
            << c.band << ": " << popup.getBounds().toString() << " beside " << beside.toString();
    }

    // The selectors show the band's choice; the power button its switch.
    auto& popup = openPopup(*this, 1);
    EXPECT_EQ(popup.getTypeSelector()->getText(), "Peak");
    EXPECT_FALSE(popup.getPowerButton()->getToggleState());
    const int before = transactions();
    mouse.click(window.getLocalPoint(popup.getPowerButton(), popup.getPowerButton()->getLocalBounds().getCentre()).toFloat());
    EXPECT_EQ(plain(1, "powered"), 1.0f);
    EXPECT_EQ(transactions(), before + 1);
}

TEST_F(Popup, SlopeSixIsOfferedOnlyForTypesWithoutAPeak)
{
    auto& popup = openPopup(*this, 0);
    auto* slope = popup.getSlopeSelector();
    ASSERT_NE(slope, nullptr);
    for (int t = 0; t < 8; ++t)
    {
        model.setBand(0, "type", (float) t);
        settle();
        const bool offered = t != 0 && t != 5 && t != 6;
        EXPECT_EQ(slope->isItemEnabled(1), offered) << "type " << t;
    }
}

TEST_F(Popup, EntriesAreFilteredClampedAndWrittenWhenTheFieldIsLeft)
{
    model.setBand(1, "freq", 1000.0f);
    model.setBand(1, "gain", 3.5f);
    model.setBand(1, "q", 0.707f);
    auto& popup = openPopup(*this, 1);
    settle();
    ASSERT_EQ(popup.getFreqField()->getText(), "1000.0Hz");
    ASSERT_EQ(popup.getGainField()->getText(), "+3.5dB");
    ASSERT_EQ(popup.getQField()->getText(), "Q:0.707");

    enum Ending { returnKey, escapeKey, focusElsewhere };
    struct Case
    {
        const char* field;
        int erase;        // characters removed from the end first (-1: all)
        const char* keys; // then typed
        Ending ending;
        float expected;   // plain value afterwards
        bool written;
    };
    const Case cases[] {
        { "freq", -1, "2000", returnKey, 2000.0f, true },
        { "freq", -1, "50000", returnKey, 20000.0f, true },     // clamped to the range
        { "freq", -1, "", escapeKey, 10.0f, true },             // emptied: no number is 0
        { "freq", -1, "1234567899", returnKey, 20000.0f, true }, // the ninth character is refused
        { "freq", 0, "abc", returnKey, 20000.0f, false },      // letters are refused: no edit
        { "gain", 0, "", focusElsewhere, 3.5f, false },        // no edit, no write
        { "gain", -1, "", returnKey, 0.0f, true },
        { "gain", -1, "-45", escapeKey, -30.0f, true },        // escape applies the entry too
        { "q", 5, "1.5", returnKey, 1.5f, true },              // "Q:0.707" edited to "Q:1.5"
        { "q", -1, "2.5", returnKey, 2.5f, true },
        { "q", -1, "", returnKey, 0.025f, true },
    };
    for (const auto& c : cases)
    {
        const juce::String name(c.field);
        auto* field = name == "freq" ? popup.getFreqField() : name == "gain" ? popup.getGainField() : popup.getQField();
        GestureCounter gestures(param(1, c.field));
        field->grabKeyboardFocus();
        ASSERT_TRUE(field->hasKeyboardFocus(false)) << name;
        field->moveCaretToEnd();
        const int erase = c.erase < 0 ? field->getTotalNumChars() : c.erase;
        for (int i = 0; i < erase; ++i)
            field->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
        type(*field, c.keys);
        if (c.erase == -1 && juce::String(c.keys).length() > 8)
        {
            EXPECT_EQ(field->getText(), juce::String(c.keys).substring(0, 8));
        }
        settle(); // the field learns of the edit through its change message

        if (c.ending == returnKey)
            field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        else if (c.ending == escapeKey)
            field->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            popup.getFreqField()->grabKeyboardFocus(); // the neighbour field takes the focus
        settle();
        EXPECT_FALSE(field->hasKeyboardFocus(false)) << name << " " << c.keys;
        EXPECT_NEAR(plain(1, c.field), c.expected, std::abs(c.expected) * 1e-4f + 1e-4f) << name << " '" << c.keys << "'";
        EXPECT_EQ(gestures.begun, c.written ? 1 : 0) << name << " '" << c.keys << "'";
    }
    EXPECT_EQ(popup.getQField()->getText(), "Q:0.025");
}

TEST(BandPopupFormats, FieldTexts)
{
    struct Case
    {
        juce::String text, expected;
    };
    for (const auto& c : { Case { peq::BandPopup::freqText(1000.0f), "1000.0Hz" }, Case { peq::BandPopup::freqText(10.04f), "10.0Hz" },
                           Case { peq::BandPopup::gainText(3.5f), "+3.5dB" }, Case { peq::BandPopup::gainText(0.0f), "0.0dB" },
                           Case { peq::BandPopup::gainText(-12.0f), "-12.0dB" }, Case { peq::BandPopup::qText(0.707f), "Q:0.707" },
                           Case { peq::BandPopup::qText(40.0f), "Q:40.000" } })
        EXPECT_EQ(c.text, c.expected);
}

TEST(BandPopupPlacement, SideAndPositionBesideTheHandle)
{
    const float oW = 776.0f, oH = 257.0f, base = 14.0f, w = 150.0f, h = 60.0f;
    struct Case
    {
        const char* label;
        int type;
        juce::Rectangle<float> handle;
        float x, y;
    };
    const Case cases[] {
        { "peak below the middle: below", 0, { 300, 140, 18, 18 }, 234.0f, 140 + 18 + base },
        { "shelf below the middle: below", 1, { 300, 140, 18, 18 }, 234.0f, 140 + 18 + base },
        { "shelf near the bottom: above", 3, { 300, 230, 18, 18 }, 234.0f, 230 - base - h },
        { "peak above the middle: above", 0, { 300, 90, 18, 18 }, 234.0f, 90 - base - h },
        { "peak near the top: below after all", 0, { 300, 20, 18, 18 }, 234.0f, 20 + 18 + base },
        { "high pass: above", 4, { 300, 119, 18, 18 }, 234.0f, 119 - base - h },
        { "low pass near the top: below", 2, { 300, 50, 18, 18 }, 234.0f, 50 + 18 + base },
        { "left edge: flush left", 4, { -9, 119, 18, 18 }, 0.0f, 119 - base - h },
        { "right edge: flush right", 2, { 760, 119, 18, 18 }, oW - w, 119 - base - h },
    };
    for (const auto& c : cases)
    {
        const int side = peq::BandPopup::preferredSide(c.type, c.handle.getCentreY(), oH);
        const auto p = peq::BandPopup::placement(c.handle, w, h, oW, oH, side, base);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.label;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.label;
    }
}

TEST_F(Popup, FollowsItsHandle)
{
    model.setBand(1, "freq", 1000.0f);
    auto& popup = openPopup(*this, 1);
    const auto before = popup.getBounds();
    const float handleX = handleCentre(1).x;
    EXPECT_NEAR((float) before.getCentreX(), handleX, 1.0f);
    model.setBand(1, "freq", 2000.0f);
    settle();
    EXPECT_NEAR((float) popup.getBounds().getCentreX() - (float) before.getCentreX(), handleCentre(1).x - handleX, 1.0f);
    EXPECT_GT(popup.getX(), before.getX());
}

TEST(BandPopupGlow, AlphaProfileAndColour)
{
    const juce::Colour colour(0xff3091e3);
    const auto image = peq::BandPopup::makeGlowImage(colour);
    ASSERT_EQ(image.getWidth(), 96);
    ASSERT_EQ(image.getHeight(), 96);
    const int ramp[] { 0, 1, 5, 13, 28, 48, 75, 106, 140, 172, 199, 220, 234, 243, 248, 251, 253, 253, 254, 254, 255 };
    const auto rampAt = [&](int d) { return d < 21 ? ramp[d] : 255; };
    for (int y : { 0, 3, 7, 12, 20, 30, 48, 80, 95 })
        for (int x : { 0, 2, 6, 10, 19, 40, 90, 95 })
        {
            const int dx = std::min(x, 95 - x), dy = std::min(y, 95 - y);
            EXPECT_NEAR(image.getPixelAt(x, y).getAlpha(), rampAt(dx) * rampAt(dy) / 255, 4) << x << "," << y;
        }
    EXPECT_EQ(image.getPixelAt(48, 48), colour);
    EXPECT_EQ(image.getPixelAt(4, 48).getAlpha(), image.getPixelAt(91, 48).getAlpha());
}

TEST(BandPopupIcon, PowerIconFillsItsBox)
{
    const auto icon = peq::BandPopup::makePowerIcon();
    const auto bounds = icon.getBounds();
    EXPECT_NEAR(bounds.getX(), 3.871f, 0.01f);
    EXPECT_NEAR(bounds.getY(), 0.0f, 0.01f);
    EXPECT_NEAR(bounds.getRight(), 203.996f, 0.01f);
    EXPECT_NEAR(bounds.getBottom(), 207.868f, 0.01f);
    EXPECT_TRUE(icon.contains(100.0f, 50.0f)) << "the bar";
    EXPECT_TRUE(icon.contains(103.9f, 190.0f)) << "the ring";
    EXPECT_FALSE(icon.contains(103.9f, 140.0f)) << "inside the ring";
}
