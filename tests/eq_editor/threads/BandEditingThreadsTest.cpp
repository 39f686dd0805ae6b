// A host that automates the side-chain bands changes their parameters on its own thread: the
// handle layers, the overlay and the pop-up fields leave their components alone there and catch
// up on the message thread.
#include "eq_editor/BandPopup.h"
#include "tests/eq_editor/support/EqDisplayTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>
#include <thread>

using namespace eqtest;

TEST_F(PanelFixture, BandChangesFromAnotherThreadReachTheEditorOnTheMessageThread)
{
    makePanel();
    auto& overlay = *panel->getOverlay();
    model.setView("selected_band_idx", 1.0f);
    model.setView("highlighted_band_idx", 1.0f);
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return overlay.getPopup() != nullptr && overlay.getFocusedBand() == 1; }));
    auto* freqField = overlay.getPopup()->getFreqField();
    const auto freqText = freqField->getText();
    auto& midHandle = overlay.getBandLayer(1).getDragger();
    const int peakHeight = midHandle.getHeight();
    ASSERT_TRUE(overlay.getBandLayer(2).isVisible());

    std::thread host([&] {
        model.setBand(2, "used", 0.0f);
        model.setBand(1, "type", 4.0f); // High Pass: the handle's travel shrinks to the 0 dB line
        model.setBand(1, "freq", 3000.0f);
        model.setView("selected_band_idx", 0.0f);
        model.setView("maximum_db", 0.0f);
    });
    host.join();

    // Nothing of the components changed on the host's thread.
    EXPECT_TRUE(overlay.getBandLayer(2).isVisible());
    EXPECT_EQ(midHandle.getHeight(), peakHeight);
    EXPECT_EQ(freqField->getText(), freqText);
    EXPECT_EQ(overlay.getFocusedBand(), 1);

    ASSERT_TRUE(sorvane_test::pumpUntil([&] {
        return ! overlay.getBandLayer(2).isVisible() && midHandle.getHeight() == 18 && overlay.getFocusedBand() == 0
               && overlay.getMaximumDb() == 6.0f && freqField->getText() == "3000.0Hz";
    }));
    EXPECT_EQ(overlay.getWheelParameterID(), "SC_Lo_slope");
    EXPECT_FALSE(overlay.getBandLayer(2).getDragger().isVisible());
}
