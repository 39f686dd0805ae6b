// Band handles on the display: their size and travel by filter type, drags that stop exactly at
// the ends of the ranges, one undo transaction per drag, and band selection by pressing.
#include "eq_editor/DisplayMaps.h"
#include "tests/eq_editor/editing/EditingTestSupport.h"

#include <cmath>

using namespace edittest;

namespace
{
using BandHandles = OverlayFixture;

// The drawing height of the overlay is its height less the base inset at top and at bottom.
constexpr float innerHeight = (float) (OverlayFixture::height - 2 * OverlayFixture::base);

// This uses the display's log map from 10 Hz to 22 kHz, so 1000 Hz lands at ln 100 / ln 2200 ≈
// 0.598 of the width.
float xAt(float hz)
{
    return (float) OverlayFixture::width * (float) (std::log(hz / 10.0) / std::log(2200.0));
}
} // namespace

TEST_F(BandHandles, ButtonSizeInsetsAndPoweredOpacity)
{
    for (int band = 0; band < 3; ++band)
    {
        auto& d = handle(band);
        EXPECT_EQ(d.button.getWidth(), 18);
        EXPECT_EQ(d.button.getHeight(), 18);
        EXPECT_FLOAT_EQ(d.insetLeft, 0.0f);
        // A handle is inset 8.75 on every side but the left.
        for (float inset : { d.insetRight, d.insetTop, d.insetBottom })
            EXPECT_FLOAT_EQ(inset, 8.75f);
        EXPECT_TRUE(d.isVisible());
        // An unpowered band shows its handle at 0.25 alpha. The tolerance is half of one 8-bit
        // alpha step.
        EXPECT_NEAR(d.button.getAlpha(), 0.25f, 0.5f / 255.0f) << "the starting bands are switched off";
    }
    model.setBand(1, "powered", 1.0f);
    EXPECT_EQ(handle(1).button.getAlpha(), 1.0f);
}

TEST_F(BandHandles, PositionFollowsTypeFrequencyAndGainAtTwelveDb)
{
    model.setView("maximum_db", 1.0f);
    model.setBand(1, "freq", 1000.0f);
    model.setBand(1, "gain", 6.0f);

    struct Case
    {
        int type;
        float level; // where the handle sits on the display's level map
    };
    // The gain is 6 dB on a 12 dB display. Type 0 puts the handle at the full gain, types 1 and 3
    // at half of it (3 dB), and types 4 and 2 on the 0 dB line. The loop ends on type 2, which the
    // drag below relies on.
    for (const Case c : { Case { 0, 6.0f }, Case { 1, 3.0f }, Case { 3, 3.0f }, Case { 4, 0.0f }, Case { 2, 0.0f } })
    {
        model.setBand(1, "type", (float) c.type);
        const auto centre = handleCentre(1);
        EXPECT_NEAR(centre.x, xAt(1000.0f), 1.0f) << "type " << c.type;
        EXPECT_NEAR(centre.y, peq::display::yForGain(c.level, (float) base, innerHeight, 12.0f), 1.0f) << "type " << c.type;
    }

    // A gainless type keeps the handle on the 0 dB line: a vertical drag leaves the gain alone.
    const float gainBefore = plain(1, "gain");
    const auto from = handleCentre(1);
    // The drag moves 40 right and 80 up. Only the frequency moves, because the band is of a
    // gainless type.
    mouse.drag(from, from + juce::Point<float>(40.0f, -80.0f));
    EXPECT_EQ(plain(1, "gain"), gainBefore);
    EXPECT_GT(plain(1, "freq"), 1000.0f);
}

TEST_F(BandHandles, DragStopsAtTheEndsOfTheRangesInOneUndoTransaction)
{
    model.setView("maximum_db", 1.0f);
    model.setBand(1, "freq", 700.0f);
    model.setBand(1, "gain", 0.0f);
    const int before = transactions();

    // The drag ends far beyond the top-right corner. The frequency stops at its 20 kHz limit, not
    // at the display's 22 kHz edge, and the gain stops at +12, the current display maximum.
    mouse.drag(handleCentre(1), { (float) width + 60.0f, -60.0f });
    EXPECT_EQ(plain(1, "freq"), 20000.0f);
    EXPECT_EQ(plain(1, "gain"), 12.0f) << "the top of a peak's travel is +maximum, not the parameter's +30";
    // The whole drag, covering both frequency and gain, counts as a single undo transaction.
    EXPECT_EQ(transactions(), before + 1);

    ASSERT_TRUE(undo().undo());
    EXPECT_NEAR(plain(1, "freq"), 700.0f, 0.05f);
    EXPECT_EQ(plain(1, "gain"), 0.0f);
    // The handle is repositioned asynchronously, so pending updates must run before its centre is
    // read.
    settle();
    EXPECT_NEAR(handleCentre(1).x, xAt(700.0f), 1.0f) << "the handle follows the undo";

    // This drag ends beyond the bottom-left corner, so both parameters stop at their low ends: 10
    // Hz and -12 dB.
    mouse.drag(handleCentre(1), { -60.0f, (float) height + 60.0f });
    EXPECT_EQ(plain(1, "freq"), 10.0f);
    EXPECT_EQ(plain(1, "gain"), -12.0f);
}

TEST_F(BandHandles, PressingSelectsAnUnselectedBandInOneGesture)
{
    model.setView("selected_band_idx", 1.0f);
    settle();
    auto& selected = *model.trees.view.getParameter("selected_band_idx");
    // This counts the gestures begun and the value changes on the selection parameter, to show
    // that selecting a band is written as one gesture.
    GestureCounter gestures(selected);

    mouse.click(handleCentre(2));
    EXPECT_EQ(model.trees.viewPlain("selected_band_idx"), 2.0f);
    EXPECT_EQ(gestures.begun, 1);
    EXPECT_EQ(gestures.changes, 1);

    // A second press on the band that is already selected must not begin another gesture.
    mouse.click(handleCentre(2));
    EXPECT_EQ(gestures.begun, 1) << "pressing the selected band writes nothing";
    EXPECT_EQ(gestures.changes, 1);
    settle();
    EXPECT_TRUE(handle(2).button.getToggleState());
    EXPECT_FALSE(handle(1).button.getToggleState());
}

TEST_F(BandHandles, UnusedBandHasNoHandleAndThePressReachesTheOverlay)
{
    // The centre is read while the handle is still visible. Once the band is unused, a hit test at
    // that point finds the overlay itself.
    const auto where = handleCentre(0);
    model.setBand(0, "used", 0.0f);
    EXPECT_FALSE(overlay->getBandLayer(0).isVisible());
    EXPECT_EQ(window.getComponentAt(where.roundToInt()), overlay.get());
}
