// The band pop-up: its controls per band, the slope list by type, typed entries, the value
// formats, where it goes beside the handle, and its glow and power icon.
#include "tests/eq_editor/editing/EditingTestSupport.h"

#include <cmath>

using namespace edittest;

namespace
{
using Popup = OverlayFixture;

// Hovers the band's handle, checks that a pop-up opened for that band, and keeps it open for the
// rest of the test by marking the button as held.
peq::BandPopup& openPopup(OverlayFixture& f, int band)
{
    f.hover(f.handleCentre(band));
    auto* popup = f.overlay->getPopup();
    EXPECT_NE(popup, nullptr);
    EXPECT_EQ(popup->getBandIndex(), band);
    f.buttonHeld = true; // later hover ticks keep the pop-up wherever its handle goes
    return *popup;
}

// Hands each character straight to the editor's keyPressed. Unlike press further down, this skips
// the window's focus routing.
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
    // Bands 0 and 2 offer only a slope choice besides power and frequency. Band 1 offers gain, Q
    // and a type choice instead.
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
        // The pop-up sits either below the handle, a base gap under its bottom, or above it, a
        // base gap over its top. One pixel is allowed for rounding.
        EXPECT_TRUE(std::abs(popup.getY() - (beside.getBottom() + base)) <= 1
                    || std::abs(popup.getBottom() - (beside.getY() - base)) <= 1)
            << c.band << ": " << popup.getBounds().toString() << " beside " << beside.toString();
    }

    // The selectors show the band's choice; the power button its switch.
    auto& popup = openPopup(*this, 1);
    EXPECT_EQ(popup.getTypeSelector()->getText(), "Peak");
    EXPECT_FALSE(popup.getPowerButton()->getToggleState());
    const int before = transactions();
    // The click is turned into window coordinates so that it goes through the window's hit
    // testing. Switching the power on takes one undo transaction.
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
        // Slope item 1 is enabled for every type from 0 to 7 except 0, 5 and 6.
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
    // The texts use the formats checked in BandPopupFormats: one decimal with Hz, a signed
    // one-decimal dB value, and Q with three decimals.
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
    // The rows run in order and share the band, so each expected value is whatever the earlier
    // rows left. For example, once "50000" has been clamped to 20000, the rows that write nothing
    // still expect 20000.
    const Case cases[] {
        { "freq", -1, "2000", returnKey, 2000.0f, true },
        { "freq", -1, "50000", returnKey, 20000.0f, true },     // clamped to the range
        { "freq", -1, "300", escapeKey, 20000.0f, false },      // escape drops the entry
        { "freq", -1, "1234567899", returnKey, 20000.0f, true }, // the ninth character is refused
        { "freq", 0, "abc", returnKey, 20000.0f, false },       // letters are refused: no edit
        { "freq", -1, "", returnKey, 20000.0f, false },         // emptied: no number, no write
        { "freq", -1, "nan", focusElsewhere, 20000.0f, false }, // nothing of it is taken
        { "freq", -1, "1.5.5", returnKey, 20000.0f, false },    // not a number
        { "freq", -1, "-", returnKey, 20000.0f, false },
        { "gain", 0, "", focusElsewhere, 3.5f, false },         // no edit, no write
        { "gain", -1, "-45", returnKey, -30.0f, true },
        { "gain", -1, "", focusElsewhere, -30.0f, false },
        { "gain", -1, "0", escapeKey, -30.0f, false },
        { "q", 5, "1.5", returnKey, 1.5f, true },               // "Q:0.707" edited to "Q:1.5"
        { "q", -1, "2.5", returnKey, 2.5f, true },
        { "q", -1, "", returnKey, 2.5f, false },
        { "q", -1, ".", returnKey, 2.5f, false },
    };
    for (const auto& c : cases)
    {
        const juce::String name(c.field);
        const juce::String label = name + " '" + c.keys + "'";
        auto* field = name == "freq" ? popup.getFreqField() : name == "gain" ? popup.getGainField() : popup.getQField();
        GestureCounter gestures(param(1, c.field));
        // The field must hold the focus, because the ending keys and the focus move below act on
        // the focused field.
        field->grabKeyboardFocus();
        ASSERT_TRUE(field->hasKeyboardFocus(false)) << name;
        field->moveCaretToEnd();
        // An erase of -1 deletes the whole text from the end. An erase of 5 turns "Q:0.707" into
        // "Q:" before "1.5" is typed.
        const int erase = c.erase < 0 ? field->getTotalNumChars() : c.erase;
        for (int i = 0; i < erase; ++i)
            field->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
        type(*field, c.keys);
        // The eight-character limit is checked only when the whole text was replaced, so the typed
        // keys alone decide the length.
        if (c.erase == -1 && juce::String(c.keys).length() > 8)
        {
            EXPECT_EQ(field->getText(), juce::String(c.keys).substring(0, 8));
        }
        settle();

        if (c.ending == returnKey)
            field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        else if (c.ending == escapeKey)
            field->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            (field == popup.getFreqField() ? popup.getGainField() : popup.getFreqField())->grabKeyboardFocus();
        settle();
        EXPECT_FALSE(field->hasKeyboardFocus(false)) << label;
        EXPECT_NEAR(plain(1, c.field), c.expected, std::abs(c.expected) * 1e-4f + 1e-4f) << label;
        // A written entry begins exactly one gesture on its parameter. An entry that is refused,
        // escaped or empty begins none.
        EXPECT_EQ(gestures.begun, c.written ? 1 : 0) << label;
        // Whatever the ending, the field leaves edit mode and shows the parameter's formatted
        // value again.
        EXPECT_FALSE(field->isEdited()) << label << ": the field shows the value again, not '" << field->getText() << "'";
    }
    // These are the last written values for each field: 20000 Hz, -30 dB (from -45 clamped) and Q
    // 2.5.
    EXPECT_EQ(popup.getFreqField()->getText(), "20000.0Hz");
    EXPECT_EQ(popup.getGainField()->getText(), "-30.0dB");
    EXPECT_EQ(popup.getQField()->getText(), "Q:2.500");
}

namespace
{
// Keys as the window delivers them: to the component that holds the keyboard focus.
void press(juce::Component& window, const juce::KeyPress& key)
{
    // Keys go through the window's peer, so they reach whichever component holds the keyboard
    // focus, just as real keys do.
    window.getPeer()->handleKeyPress(key);
}

void typeIntoWindow(juce::Component& window, const juce::String& keys)
{
    for (auto c : keys)
        press(window, juce::KeyPress(c, 0, c));
}

// A place on the display that is on no handle's hover area and off the pop-up.
juce::Point<float> awayFromEverything(OverlayFixture& f)
{
    // The function tries the four corners, 4 pixels in. It returns the first one that is outside
    // the pop-up and more than a tenth of the width from every handle centre.
    const float w = (float) OverlayFixture::width, h = (float) OverlayFixture::height;
    for (const juce::Point<float> p : { juce::Point<float>(4, h - 4), juce::Point<float>(w - 4, h - 4), juce::Point<float>(4, 4),
                                        juce::Point<float>(w - 4, 4) })
    {
        bool clear = f.overlay->getPopup() == nullptr || ! f.overlay->getPopup()->getBounds().toFloat().contains(p);
        for (int band = 0; band < 3; ++band)
            clear = clear && f.handleCentre(band).getDistanceFrom(p) > 0.1f * w;
        if (clear)
            return p;
    }
    // The test fails here if all four corners are blocked. The origin returned in that case has no
    // meaning.
    ADD_FAILURE() << "no free place on the display";
    return {};
}
} // namespace

TEST_F(Popup, AnEntryTypedWithoutReturnIsWrittenWhenThePopupCloses)
{
    enum Closing { pointerLeaves, bandUnused, displayClosed, escapeThenPointerLeaves };
    struct Case
    {
        const char* label;
        Closing closing;
        float expected;
        int transactions; // undo transactions the entry adds
    };
    // Escape drops the entry, so the frequency stays at 1000 and no transaction is added.
    const Case cases[] {
        { "the pointer moves on", pointerLeaves, 1500.0f, 1 },
        { "the band is switched off", bandUnused, 1500.0f, 1 },
        { "the display closes", displayClosed, 1500.0f, 1 },
        { "escape, then the pointer moves on", escapeThenPointerLeaves, 1000.0f, 0 },
    };
    for (const auto& c : cases)
    {
        model.setBand(1, "used", 1.0f);
        model.setBand(1, "freq", 1000.0f);
        // Hovering off the display first closes any pop-up left from the last case, so hovering
        // the handle opens a new one.
        hover({ -50.0f, -50.0f });
        hover(handleCentre(1));
        auto* popup = overlay->getPopup();
        ASSERT_NE(popup, nullptr) << c.label;
        settle();
        auto& field = *popup->getFreqField();
        ASSERT_EQ(field.getText(), "1000.0Hz");

        // The user moves onto the pop-up, clicks into the field, selects its text and types.
        const auto inField = window.getLocalPoint(&field, field.getLocalBounds().getCentre()).toFloat();
        mouse.click(inField);
        hover(inField);
        ASSERT_EQ(overlay->getPopup(), popup) << c.label << ": the pop-up stays under the pointer";
        ASSERT_TRUE(field.hasKeyboardFocus(false)) << c.label;
        // Command+A selects the whole text, so the typed digits replace it.
        press(window, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
        typeIntoWindow(window, "1500");
        ASSERT_EQ(field.getText(), "1500") << c.label;
        const int before = transactions();

        switch (c.closing)
        {
            case escapeThenPointerLeaves:
                press(window, juce::KeyPress(juce::KeyPress::escapeKey));
                // The escaped case then leaves the pop-up in the same way as pointerLeaves.
                [[fallthrough]];
            case pointerLeaves:
            {
                const auto away = awayFromEverything(*this);
                mouse.move(away);
                hover(away);
                break;
            }
            case bandUnused:
                model.setBand(1, "used", 0.0f);
                settle();
                break;
            case displayClosed:
                // Destroying the overlay must still write the pending entry. The pop-up check
                // below is skipped for this case because the overlay is gone.
                overlay.reset();
                settle();
                break;
        }
        EXPECT_EQ(c.closing == displayClosed ? nullptr : overlay->getPopup(), nullptr) << c.label;
        EXPECT_NEAR(plain(1, "freq"), c.expected, 0.05f) << c.label;
        EXPECT_EQ(transactions() - before, c.transactions) << c.label;
        // The overlay is rebuilt so that later cases have one to work with.
        if (overlay == nullptr)
            makeOverlay();
    }
}

// On a busy message thread the mouse is often ahead of the input handled so far: the user
// typed into the field and moved away, and the hover test runs before those keys and that move
// are handled. It goes by the input handled so far, so the pop-up stays for the typing, which
// lands in the field; the move away, once handled, closes the pop-up and the entry is written.
TEST_F(Popup, TypingWaitingBehindTheHoverTestLandsInTheFieldBeforeThePointerLeaves)
{
    // The overlay is rebuilt with placedPointer cleared. From here on, the hover check is driven
    // by desktop mouse positions set through setMousePosition.
    placedPointer = false;
    makeOverlay();
    model.setBand(1, "freq", 1000.0f);
    settle();
    // The real mouse goes where the user's hand goes: over the handle, then into the field.
    const auto onScreen = [&](juce::Point<float> p) { return window.localPointToGlobal(p); };
    juce::Desktop::setMousePosition(onScreen(handleCentre(1)).roundToInt());
    // This runs the message loop and the hover check until the pop-up opens, and fails if it never
    // does.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] {
        overlay->getHoverTimer().timerCallback();
        return overlay->getPopup() != nullptr;
    })) << "hovering the handle opened no pop-up";
    auto* popup = overlay->getPopup();
    auto& field = *popup->getFreqField();
    const auto inField = window.getLocalPoint(&field, field.getLocalBounds().getCentre()).toFloat();
    juce::Desktop::setMousePosition(onScreen(inField).roundToInt());
    mouse.click(inField);
    settle();
    ASSERT_EQ(overlay->getPopup(), popup);
    ASSERT_TRUE(field.hasKeyboardFocus(false));

    // The user types and moves on; the hover test, and the work it posts, come first.
    const auto away = awayFromEverything(*this);
    juce::Desktop::setMousePosition(onScreen(away).roundToInt());
    // The desktop mouse is already away, but no move event has been handled yet. Neither the hover
    // check nor the update it posts may close the pop-up.
    overlay->getHoverTimer().timerCallback();
    overlay->handleUpdateNowIfNeeded();
    EXPECT_EQ(overlay->getPopup(), popup) << "the pop-up closed under input not yet handled";
    press(window, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
    typeIntoWindow(window, "1500");
    ASSERT_EQ(overlay->getPopup(), popup);
    EXPECT_EQ(field.getText(), "1500") << "the typing went elsewhere";

    // The move away is handled next: the pop-up closes and the entry is written.
    mouse.move(away);
    overlay->getHoverTimer().timerCallback();
    settle();
    EXPECT_EQ(overlay->getPopup(), nullptr);
    EXPECT_NEAR(plain(1, "freq"), 1500.0f, 0.05f);
}

TEST_F(Popup, AParameterChangeLeavesAFieldBeingTypedInAlone)
{
    model.setBand(1, "freq", 1000.0f);
    model.setBand(1, "q", 0.707f);
    auto& popup = openPopup(*this, 1);
    settle();
    auto& field = *popup.getFreqField();
    field.grabKeyboardFocus();
    press(window, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
    typeIntoWindow(window, "1500");

    // The band changes elsewhere (automation, another view) while the entry is pending: the
    // entry stays; the fields the user is not typing in follow.
    model.setBand(1, "freq", 3000.0f);
    model.setBand(1, "q", 2.0f);
    settle();
    // The pending entry keeps its text while the Q field, which is not being typed in, shows the
    // new value.
    EXPECT_EQ(field.getText(), "1500");
    EXPECT_EQ(popup.getQField()->getText(), "Q:2.000");

    press(window, juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    EXPECT_NEAR(plain(1, "freq"), 1500.0f, 0.05f);
    // Return writes the entry, and the field shows the formatted value again.
    EXPECT_EQ(field.getText(), "1500.0Hz");
    model.setBand(1, "freq", 4000.0f);
    settle();
    EXPECT_EQ(field.getText(), "4000.0Hz") << "once written, the field follows the parameter again";
}

TEST_F(Popup, AnEntryIsReadAsTheNumberMeantOrLeavesTheValue)
{
    struct Case
    {
        const char* field;
        const char* keys;     // typed over the whole text, then Return
        float expected;       // plain value afterwards
        bool written;
    };
    // The first rows show the forms that are read: a k suffix, units in any case with or without a
    // space, exponents, comma decimals, and a Q: prefix. A value outside the range, such as 1e5,
    // is clamped to 20000. The rows after the comment are not read as one number, so they leave
    // the starting values.
    const Case cases[] {
        { "freq", "2k", 2000.0f, true },
        { "freq", "2 kHz", 2000.0f, true },
        { "freq", "2KHZ", 2000.0f, true },
        { "freq", "1e3", 1000.0f, true },
        { "freq", "1,5k", 1500.0f, true },
        { "freq", "1500", 1500.0f, true },
        { "freq", "1e5", 20000.0f, true },    // clamped to the range
        { "gain", "-4,5 dB", -4.5f, true },
        { "gain", "10dB", 10.0f, true },
        { "q", "1,5", 1.5f, true },
        { "q", "Q:2", 2.0f, true },
        // Not read whole as one number: the value stays and the field shows it again.
        { "freq", "2k5", 500.0f, false },
        { "freq", "1..5", 500.0f, false },
        { "freq", "k", 500.0f, false },
        { "gain", "--3", -6.0f, false },
        { "gain", "3 dB dB", -6.0f, false },
        { "q", "1,5,", 0.5f, false },
    };
    auto& popup = openPopup(*this, 1);
    for (const auto& c : cases)
    {
        // Every case begins from 500 Hz, -6 dB and Q 0.5, so the rows that are not written expect
        // those values.
        model.setBand(1, "freq", 500.0f);
        model.setBand(1, "gain", -6.0f);
        model.setBand(1, "q", 0.5f);
        settle();
        const juce::String name(c.field);
        const juce::String label = name + " '" + c.keys + "'";
        auto& field = *(name == "freq" ? popup.getFreqField() : name == "gain" ? popup.getGainField() : popup.getQField());
        const auto shown = field.getText();
        GestureCounter gestures(param(1, c.field));

        field.grabKeyboardFocus();
        ASSERT_TRUE(field.hasKeyboardFocus(false)) << label;
        press(window, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
        typeIntoWindow(window, c.keys);
        // Routed through the window, every key of these entries reaches the text. The reading
        // happens only on Return.
        EXPECT_EQ(field.getText(), juce::String(c.keys)) << label << ": every key of the entry is taken";
        press(window, juce::KeyPress(juce::KeyPress::returnKey));
        settle();

        EXPECT_NEAR(plain(1, c.field), c.expected, std::abs(c.expected) * 1e-4f + 1e-4f) << label;
        EXPECT_EQ(gestures.begun, c.written ? 1 : 0) << label;
        if (! c.written)
        {
            EXPECT_EQ(field.getText(), shown) << label;
        }
    }
}

TEST_F(Popup, ControlWithTheVerticalArrowsPassesAFieldByForTheEditorAround)
{
    // The recorder takes every key that reaches the window's listeners, and consumes it.
    struct Recorder : juce::KeyListener
    {
        juce::Array<juce::KeyPress> keys;
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            keys.add(key);
            return true;
        }
    } recorder;
    window.addKeyListener(&recorder);
    auto& field = *openPopup(*this, 1).getFreqField();
    field.grabKeyboardFocus();
    ASSERT_TRUE(field.hasKeyboardFocus(false));
    const juce::KeyPress up(juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0),
        down(juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier, 0);
    // Ctrl with Up or Down must reach the window, while the plain Left arrow stays in the field as
    // caret movement.
    for (const auto& key : { up, juce::KeyPress(juce::KeyPress::leftKey), down })
        press(window, key);
    window.removeKeyListener(&recorder);
    EXPECT_EQ(recorder.keys, juce::Array<juce::KeyPress>({ up, down })) << "the field kept the shortcuts or passed on its own keys";
}

TEST(BandPopupFormats, FieldTexts)
{
    struct Case
    {
        juce::String text, expected;
    };
    // Frequencies get one decimal and Hz, so 10.04 shows as "10.0Hz". Gains get one decimal and
    // dB, with + only above zero. Q gets three decimals after "Q:".
    for (const auto& c : { Case { peq::BandPopup::freqText(1000.0f), "1000.0Hz" }, Case { peq::BandPopup::freqText(10.04f), "10.0Hz" },
                           Case { peq::BandPopup::gainText(3.5f), "+3.5dB" }, Case { peq::BandPopup::gainText(0.0f), "0.0dB" },
                           Case { peq::BandPopup::gainText(-12.0f), "-12.0dB" }, Case { peq::BandPopup::qText(0.707f), "Q:0.707" },
                           Case { peq::BandPopup::qText(40.0f), "Q:40.000" } })
        EXPECT_EQ(c.text, c.expected);
}

TEST(BandPopupPlacement, SideAndPositionBesideTheHandle)
{
    // The overlay is 776 by 257, the pop-up is 150 by 60 and the gap is 14. The middle of the
    // height is 128.5.
    const float oW = 776.0f, oH = 257.0f, base = 14.0f, w = 150.0f, h = 60.0f;
    struct Case
    {
        const char* label;
        int type;
        juce::Rectangle<float> handle;
        float x, y;
    };
    // x is the handle centre minus half the pop-up width: 309 - 75 = 234. At the left edge, 0 - 75
    // is pushed to 0. At the right edge, 769 - 75 = 694 would overrun, so the pop-up goes to 776 -
    // 150 = 626. For y, below is the handle bottom + 14 and above is the handle top - 74. For
    // example, the peak at 20 would go to 20 - 74 = -54 above, so it goes below at 52.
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
        // The side is chosen from the type and the handle's centre height alone. Placement then
        // sets the position from that side, the sizes and the gap.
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
    // The pop-up is centred on its handle, so it moves by as much as the handle does.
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
    // Alpha is ramped by distance from the nearest edge, reaching 255 from 21 pixels in. Near a
    // corner the two ramps are multiplied and divided by 255. For example, at x 6, y 3: 75 × 13 /
    // 255 ≈ 3.8.
    const int ramp[] { 0, 1, 5, 13, 28, 48, 75, 106, 140, 172, 199, 220, 234, 243, 248, 251, 253, 253, 254, 254, 255 };
    const auto rampAt = [&](int d) { return d < 21 ? ramp[d] : 255; };
    for (int y : { 0, 3, 7, 12, 20, 30, 48, 80, 95 })
        for (int x : { 0, 2, 6, 10, 19, 40, 90, 95 })
        {
            const int dx = std::min(x, 95 - x), dy = std::min(y, 95 - y);
            EXPECT_NEAR(image.getPixelAt(x, y).getAlpha(), rampAt(dx) * rampAt(dy) / 255, 4) << x << "," << y;
        }
    // The centre pixel is the given colour at full alpha, and pixels at the same distance from
    // opposite edges get the same alpha.
    EXPECT_EQ(image.getPixelAt(48, 48), colour);
    EXPECT_EQ(image.getPixelAt(4, 48).getAlpha(), image.getPixelAt(91, 48).getAlpha());
}

TEST(BandPopupIcon, PowerIconFillsItsBox)
{
    const auto icon = peq::BandPopup::makePowerIcon();
    const auto bounds = icon.getBounds();
    // The icon path spans about 3.871 to 203.996 across and 0 to 207.868 down. The hit tests check
    // the bar, the ring, and the hollow inside the ring.
    EXPECT_NEAR(bounds.getX(), 3.871f, 0.01f);
    EXPECT_NEAR(bounds.getY(), 0.0f, 0.01f);
    EXPECT_NEAR(bounds.getRight(), 203.996f, 0.01f);
    EXPECT_NEAR(bounds.getBottom(), 207.868f, 0.01f);
    EXPECT_TRUE(icon.contains(100.0f, 50.0f)) << "the bar";
    EXPECT_TRUE(icon.contains(103.9f, 190.0f)) << "the ring";
    EXPECT_FALSE(icon.contains(103.9f, 140.0f)) << "inside the ring";
}
