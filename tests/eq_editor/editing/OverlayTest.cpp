// The overlay's gestures: double-click to add a band, lasso selection and group edits, the wheel,
// presses in empty space and the hover test that opens and closes the band pop-up.
#include "eq_editor/DisplayMaps.h"
#include "tests/eq_editor/editing/EditingTestSupport.h"

#include <cmath>
#include <functional>
#include <optional>

using namespace edittest;

namespace
{
using Overlay = OverlayFixture;

constexpr float overlayInnerHeight = (float) (OverlayFixture::height - 2 * OverlayFixture::base);

juce::Point<float> at(float hz, float db, float maximumDb)
{
    return { (float) OverlayFixture::width * (float) (std::log(hz / 10.0) / std::log(2200.0)),
             peq::display::yForGain(db, (float) OverlayFixture::base, overlayInnerHeight, maximumDb) };
}

// A lasso drawn from the empty top-left corner `from` to `to`.
void lasso(OverlayFixture& f, juce::Point<float> from, juce::Point<float> to)
{
    f.mouse.drag(from, to);
    settle();
}
} // namespace

TEST_F(Overlay, DoubleClickAddsABandInTheFirstUnusedSlot)
{
    struct Case
    {
        float hz, db;
        int type;
        float writtenHz, writtenDb;
    };
    const Case cases[] {
        { 1000.0f, 3.0f, 0, 1000.0f, 3.0f },   // Peak
        { 30.0f, 3.0f, 1, 30.0f, 6.0f },       // Low Shelf: twice the gain
        { 10000.0f, 3.0f, 3, 10000.0f, 6.0f }, // High Shelf
        { 15.0f, 3.0f, 4, 15.0f, 0.0f },       // High Pass: no gain
        { 16000.0f, 3.0f, 2, 16000.0f, 0.0f }, // Low Pass
        { 30.0f, 9.0f, 1, 30.0f, 12.0f },      // 18 dB clamped to the range
        { 21500.0f, 3.0f, 2, 20000.0f, 0.0f }, // beyond 20 kHz: written as 20 kHz
    };
    model.setView("maximum_db", 1.0f);
    for (const auto& c : cases)
    {
        model.setBand(2, "used", 0.0f);
        model.setBand(2, "powered", 0.0f);
        model.setView("selected_band_idx", 0.0f);
        model.setView("highlighted_band_idx", -1.0f);
        settle();
        ASSERT_EQ(overlay->getPopup(), nullptr);

        mouse.doubleClick(at(c.hz, c.db, 12.0f));
        settle();
        EXPECT_EQ(plain(2, "used"), 1.0f) << c.hz;
        EXPECT_EQ(plain(2, "powered"), 1.0f) << c.hz;
        EXPECT_EQ((int) plain(2, "type"), c.type) << c.hz;
        EXPECT_NEAR(plain(2, "freq"), c.writtenHz, c.writtenHz * 0.004f) << c.hz;
        EXPECT_NEAR(plain(2, "gain"), c.writtenDb, 0.12f) << c.hz;
        EXPECT_NEAR(plain(2, "q"), 0.707f, 0.0005f) << c.hz;
        EXPECT_EQ(plain(2, "slope"), 1.0f) << "12 dB/oct";
        EXPECT_EQ(model.trees.viewPlain("selected_band_idx"), 2.0f);
        EXPECT_EQ(model.trees.viewPlain("highlighted_band_idx"), 2.0f);
        ASSERT_NE(overlay->getPopup(), nullptr) << c.hz;
        EXPECT_EQ(overlay->getPopup()->getBandIndex(), 2);
        EXPECT_TRUE(overlay->getBandLayer(2).isVisible());
        EXPECT_EQ(overlay->getWheelParameterID(), "SC_Hi_q") << "a new band shows every control";
    }
}

TEST_F(Overlay, DoubleClickWithEveryBandUsedChangesNothing)
{
    const int before = transactions();
    const auto state = model.trees.params.copyState().toXmlString();
    mouse.doubleClick(at(1000.0f, 3.0f, 30.0f));
    settle();
    EXPECT_EQ(transactions(), before);
    EXPECT_EQ(model.trees.params.copyState().toXmlString(), state);
}

TEST_F(Overlay, LassoSelectedBandsFollowTheFocusedBandsOwnEdits)
{
    model.setView("maximum_db", 1.0f);
    model.setBand(0, "type", 0.0f); // a peak, so it has a gain
    model.setBand(0, "freq", 100.0f);
    model.setBand(1, "freq", 1000.0f);
    model.setBand(1, "gain", 0.0f);
    model.setView("selected_band_idx", 0.0f);
    settle();

    lasso(*this, { 150.0f, 2.0f }, { 520.0f, (float) height - 2.0f });
    ASSERT_TRUE(overlay->isLassoSelected(0));
    ASSERT_TRUE(overlay->isLassoSelected(1));
    ASSERT_FALSE(overlay->isLassoSelected(2));
    EXPECT_TRUE(handle(1).lassoSelected.load());
    const float band2Freq = plain(2, "freq");

    // Dragging band 0 from 100 Hz to about 200 Hz takes band 1 from 1000 Hz to ten times that.
    const int before = transactions();
    mouse.drag(handleCentre(0), { at(200.0f, 0.0f, 12.0f).x, handleCentre(0).y });
    EXPECT_NEAR(plain(0, "freq"), 200.0f, 2.0f);
    EXPECT_NEAR(plain(1, "freq"), 10.0f * plain(0, "freq"), 1.0f);
    EXPECT_EQ(plain(2, "freq"), band2Freq) << "a band outside the lasso stays";
    EXPECT_EQ(transactions(), before + 1) << "the followers land in the drag's transaction";

    // Raising band 0 raises band 1 by as much, never beyond +maximum.
    model.setBand(1, "gain", 10.0f);
    model.trees.params.copyState();
    const float gain0 = plain(0, "gain");
    const float pixelsFor3Db = 3.0f / 12.0f * overlayInnerHeight / 2.0f;
    mouse.drag(handleCentre(0), handleCentre(0) - juce::Point<float>(0.0f, pixelsFor3Db));
    const float raised = plain(0, "gain") - gain0;
    EXPECT_NEAR(raised, 3.0f, 0.15f);
    EXPECT_EQ(plain(1, "gain"), 12.0f);

    // Changes that are not the editor's own gestures carry nobody along: a preset load or A/B
    // switch (a plain parameter write), an undo, a redo.
    const float follower = plain(1, "freq");
    model.setBand(0, "freq", 400.0f);
    EXPECT_EQ(plain(1, "freq"), follower);
    model.trees.params.copyState();
    const int afterDrags = transactions();
    ASSERT_TRUE(undo().undo());
    model.trees.params.copyState();
    EXPECT_EQ(plain(1, "gain"), 10.0f) << "undo restores the follower from its own record";
    ASSERT_TRUE(undo().redo());
    model.trees.params.copyState();
    EXPECT_EQ(plain(1, "gain"), 12.0f);
    EXPECT_EQ(transactions(), afterDrags) << "no edits nobody made";

    // A focused band outside the lasso moves nobody.
    model.setBand(2, "freq", 5000.0f);
    const float f0 = plain(0, "freq"), f1 = plain(1, "freq");
    mouse.drag(handleCentre(2), handleCentre(2) + juce::Point<float>(30.0f, 0.0f));
    EXPECT_EQ(model.trees.viewPlain("selected_band_idx"), 2.0f);
    EXPECT_NE(plain(2, "freq"), 5000.0f);
    EXPECT_EQ(plain(0, "freq"), f0);
    EXPECT_EQ(plain(1, "freq"), f1);
}

TEST_F(Overlay, QEntriesAndTheWheelCarryTheLassoAndClampToTheRange)
{
    // Bands 0 and 1 as peaks, band 1 focused; both lasso-selected.
    model.setBand(0, "type", 0.0f);
    model.setBand(0, "q", 20.0f);
    model.setBand(1, "q", 1.0f);
    model.setView("selected_band_idx", 1.0f);
    settle();
    lasso(*this, { 150.0f, 2.0f }, { 520.0f, (float) height - 2.0f });
    ASSERT_TRUE(overlay->isLassoSelected(0) && overlay->isLassoSelected(1));
    ASSERT_FALSE(overlay->hasWheelBinding()) << "the press in empty space unbound the wheel";

    // A press on band 1's handle focuses it again and binds the wheel to its Q.
    mouse.click(handleCentre(1));
    settle();
    ASSERT_EQ(overlay->getWheelParameterID(), "SC_Mid_q");
    const float q1 = plain(1, "q");
    mouse.wheel({ 10.0f, 10.0f }, 0.5f);
    const float ratio = plain(1, "q") / q1;
    EXPECT_GT(ratio, 1.0f);
    EXPECT_NEAR(plain(0, "q"), juce::jmin(40.0f, 20.0f * ratio), 0.01f);
    for (int i = 0; i < 4; ++i)
        mouse.wheel({ 10.0f, 10.0f }, 0.5f);
    EXPECT_EQ(plain(0, "q"), 40.0f) << "the follower stops at the end of the Q range";
}

TEST_F(Overlay, WheelIsBoundToQOrSlopeAndWritesOneTransactionPerStep)
{
    struct Case
    {
        float band;
        const char* bound;
    };
    for (const Case c : { Case { 1.0f, "SC_Mid_q" }, Case { 0.0f, "SC_Lo_slope" }, Case { 2.0f, "SC_Hi_slope" } })
    {
        model.setView("selected_band_idx", c.band);
        settle();
        EXPECT_EQ(overlay->getWheelParameterID(), c.bound);
    }

    model.setView("selected_band_idx", 1.0f);
    settle();
    GestureCounter gestures(param(1, "q"));
    const float q = plain(1, "q");
    const int before = transactions();
    // The tree records parameter values on its timer; between wheel steps it has done so.
    mouse.wheel({ 10.0f, 10.0f }, 0.25f);
    model.trees.params.copyState();
    mouse.wheel({ 10.0f, 10.0f }, 0.25f);
    EXPECT_GT(plain(1, "q"), q);
    EXPECT_EQ(gestures.begun, 2);
    EXPECT_EQ(transactions(), before + 2);

    // A press in empty space drops every halo and the binding, and keeps the selection.
    mouse.click({ 10.0f, 10.0f });
    settle();
    for (int band = 0; band < 3; ++band)
        EXPECT_FALSE(handle(band).button.getToggleState());
    EXPECT_FALSE(overlay->hasWheelBinding());
    EXPECT_EQ(model.trees.viewPlain("selected_band_idx"), 1.0f);
    const float unbound = plain(1, "q");
    mouse.wheel({ 10.0f, 10.0f }, 0.25f);
    EXPECT_EQ(plain(1, "q"), unbound);
}

TEST_F(Overlay, HoverPicksTheNearestHandleWithinATenthOfTheWidth)
{
    // Band 2 lies 0.14 of the width to the right of band 1, both on the 0 dB line.
    model.setBand(1, "freq", 700.0f);
    model.setBand(2, "freq", (float) (700.0 * std::pow(2200.0, 0.14)));
    settle();
    const auto c1 = handleCentre(1), c2 = handleCentre(2);
    const auto direction = (c2 - c1) / c1.getDistanceFrom(c2);
    const float w = (float) width;

    struct Case
    {
        const char* label;
        juce::Point<float> pointer;
        float highlighted;
    };
    const Case cases[] {
        { "0.09 from band 1, 0.05 from band 2", c2 - direction * (0.05f * w), 2.0f },
        { "equally far: the lower band", (c1 + c2) / 2.0f, 1.0f },
        { "beyond a tenth of every handle", { c1.x, 2.0f }, -1.0f },
        { "on band 1's handle", c1, 1.0f },
        { "outside the display", { -30.0f, c1.y }, -1.0f },
    };
    for (const auto& c : cases)
    {
        hover(c.pointer);
        EXPECT_EQ(model.trees.viewPlain("highlighted_band_idx"), c.highlighted) << c.label;
        EXPECT_EQ(overlay->getPopup() != nullptr, c.highlighted >= 0.0f) << c.label;
    }
}

TEST_F(Overlay, PopupStaysWhileThePointerIsInsideItOrAButtonIsHeld)
{
    hover(handleCentre(1));
    auto* popup = overlay->getPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getBandIndex(), 1);

    // The pop-up's visible corner farthest from the handle lies beyond the hover distance.
    const auto bounds = popup->getBounds().getIntersection(overlay->getLocalBounds()).toFloat().reduced(1.0f);
    auto far = bounds.getCentre();
    for (auto corner : { bounds.getTopLeft(), bounds.getTopRight(), bounds.getBottomLeft(), bounds.getBottomRight() })
        if (corner.getDistanceFrom(handleCentre(1)) > far.getDistanceFrom(handleCentre(1)))
            far = corner;
    ASSERT_GT(far.getDistanceFrom(handleCentre(1)), 0.1f * (float) width);
    for (int band : { 0, 2 })
        ASSERT_GT(far.getDistanceFrom(handleCentre(band)), 0.1f * (float) width);
    hover(far);
    EXPECT_EQ(overlay->getPopup(), popup);
    EXPECT_EQ(model.trees.viewPlain("highlighted_band_idx"), 1.0f);

    hover({ 2.0f, 2.0f }, true);
    EXPECT_EQ(overlay->getPopup(), popup) << "a held button keeps the highlight";

    // Hovering the same handle keeps the pop-up; another band's handle replaces it.
    hover(handleCentre(1));
    EXPECT_EQ(overlay->getPopup(), popup);
    hover(handleCentre(2));
    ASSERT_NE(overlay->getPopup(), nullptr);
    EXPECT_EQ(overlay->getPopup()->getBandIndex(), 2);

    // A modal component clears the highlight.
    juce::Component modal;
    modal.enterModalState(false);
    hover(handleCentre(0));
    EXPECT_EQ(model.trees.viewPlain("highlighted_band_idx"), -1.0f);
    EXPECT_EQ(overlay->getPopup(), nullptr);
    modal.exitModalState(0);
    settle();

    // A band that stops being used takes its pop-up and handle with it.
    hover(handleCentre(0));
    ASSERT_NE(overlay->getPopup(), nullptr);
    model.setBand(0, "used", 0.0f);
    EXPECT_EQ(overlay->getPopup(), nullptr);
    EXPECT_FALSE(overlay->getBandLayer(0).isVisible());
}

TEST_F(Overlay, HandleDragFollowsThePointerWhileTheHoverTestRuns)
{
    // Band 0 (its starting type) from 20 Hz to 3 kHz along its own line, a hover tick after every
    // step of the drag, past band 1's handle; its pop-up already open when the drag begins, or
    // opened by a tick that misses the held button.
    for (const bool openBefore : { true, false })
        for (const bool held : { true, false })
        {
            SCOPED_TRACE(juce::String(openBefore ? "pop-up open before the press, " : "no pop-up before the press, ")
                         + (held ? "the hover test sees the held button" : "the hover test misses the held button"));
            model.setBand(0, "freq", 20.0f);
            hover({ -100.0f, -100.0f });
            const auto from = handleCentre(0);
            if (openBefore)
            {
                hover(from);
                ASSERT_NE(overlay->getPopup(), nullptr);
            }

            const auto to = juce::Point<float>(at(3000.0f, 0.0f, 12.0f).x, from.y);
            constexpr int steps = 40;
            mouse.move(from);
            mouse.send(from, Mouse::left());
            for (int i = 1; i <= steps; ++i)
            {
                const auto p = from + (to - from) * ((float) i / (float) steps);
                mouse.send(p, Mouse::left());
                hover(p, held);
                ASSERT_NEAR(handleCentre(0).x, p.x, 1.5f) << "step " << i;
            }
            mouse.send(to, {});
            settle();
            EXPECT_NEAR(plain(0, "freq"), 3000.0f, 60.0f);
            EXPECT_FALSE(handle(0).dragging);
            EXPECT_EQ(overlay->getPopup() != nullptr, openBefore || ! held);
        }
}

TEST_F(Overlay, MaximumDbReplacesEveryHandle)
{
    model.setBand(1, "gain", 6.0f);
    for (const float index : { 0.0f, 1.0f, 2.0f })
    {
        model.setView("maximum_db", index);
        const float db = peq::display::maximumDbForIndex((unsigned) index);
        EXPECT_FLOAT_EQ(overlay->getBandLayer(1).getMaximumDb(), db);
        const float expected = peq::display::yForGain(juce::jmin(6.0f, db), (float) base, overlayInnerHeight, db);
        EXPECT_NEAR(handleCentre(1).y, expected, 1.0f) << db;
    }
}

TEST_F(Overlay, PopupStaysWhileThePointerIsOverItsSelectorsMenu)
{
    hover(handleCentre(0));
    auto* popup = overlay->getPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->getSlopeSelector(), nullptr);
    // A menu closes itself soon after it opens in an application that is not in front, so the
    // window takes the focus first, as the editor's window has it when a user opens the menu.
    window.toFront(true);
    ASSERT_TRUE(sorvane_test::pumpUntil([] { return juce::Process::isForegroundProcess(); }));
    popup->getSlopeSelector()->showPopup();
    settle();

    // The menu opens inside the overlay.
    juce::Component* menu = nullptr;
    std::function<void(juce::Component&)> find = [&](juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (child->getName() == "menu" && child->isVisible())
                menu = child;
            find(*child);
        }
    };
    find(*overlay);
    ASSERT_NE(menu, nullptr);

    // A point of the menu outside the pop-up and beyond the hover distance of every handle.
    const auto area = overlay->getLocalArea(menu, menu->getLocalBounds()).getIntersection(overlay->getLocalBounds());
    std::optional<juce::Point<float>> spot;
    for (int y = area.getY() + 2; y < area.getBottom() - 2 && ! spot; y += 3)
        for (int x = area.getX() + 2; x < area.getRight() - 2 && ! spot; x += 3)
        {
            const juce::Point<float> p((float) x, (float) y);
            bool far = ! popup->getBounds().contains(p.roundToInt());
            for (int band = 0; band < 3; ++band)
                far = far && p.getDistanceFrom(handleCentre(band)) > 0.1f * (float) width;
            if (far)
                spot = p;
        }
    ASSERT_TRUE(spot.has_value());
    hover(*spot);
    EXPECT_EQ(overlay->getPopup(), popup);
    EXPECT_EQ(model.trees.viewPlain("highlighted_band_idx"), 0.0f);

    juce::PopupMenu::dismissAllActiveMenus();
    settle();
    hover(*spot);
    EXPECT_EQ(overlay->getPopup(), nullptr) << "without the menu the same spot is empty space";
}

TEST_F(Overlay, QuickSelectionChangesSettleOnTheLastBand)
{
    // Two selections before the message loop runs: the focus changes they post must not select
    // their bands again in turn.
    GestureCounter writes(*model.trees.view.getParameter("selected_band_idx"));
    model.setView("selected_band_idx", 2.0f);
    model.setView("selected_band_idx", 1.0f);
    for (int i = 0; i < 4; ++i)
        settle();
    EXPECT_EQ(writes.changes, 2);
    EXPECT_EQ(model.trees.viewPlain("selected_band_idx"), 1.0f);
    for (int band = 0; band < 3; ++band)
        EXPECT_EQ(handle(band).button.getToggleState(), band == 1) << band;
}

TEST_F(Overlay, HoverTestStopsWhileThePointerIsAwayAndThePointerComingBackStartsIt)
{
    // A new overlay starts its hover test at once. The pointer rests over the display while it is
    // made, so a tick that comes while the message loop settles keeps the test running.
    pointer = { 5.0f, 5.0f };
    makeOverlay();
    auto& timer = overlay->getHoverTimer();
    EXPECT_TRUE(timer.isTimerRunning());

    hover({ -30.0f, 10.0f });
    EXPECT_FALSE(timer.isTimerRunning()) << "nothing to follow outside the display";
    EXPECT_EQ(model.trees.viewPlain("highlighted_band_idx"), -1.0f);

    struct Case
    {
        const char* label;
        juce::Point<float> at;
    };
    const Case cases[] {
        { "onto the display", { 5.0f, 5.0f } },
        { "straight onto a handle", handleCentre(1) },
    };
    for (const auto& c : cases)
    {
        // The real mouse leaves the window too: a fake move at its last place would rightly
        // start the test again.
        mouse.move({ (float) width + 30.0f, 10.0f });
        hover({ -30.0f, 10.0f });
        ASSERT_FALSE(timer.isTimerRunning()) << c.label;

        // A real mouse move over the overlay or any of its children restarts the test; its
        // next run picks the handle under the pointer.
        mouse.move(c.at);
        EXPECT_TRUE(timer.isTimerRunning()) << c.label;
        hover(handleCentre(1));
        EXPECT_EQ(model.trees.viewPlain("highlighted_band_idx"), 1.0f) << c.label;
    }
}
