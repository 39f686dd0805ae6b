// The display on a real OpenGL context: the render thread draws the analyser layer beneath the
// painted layers, and panels come and go while it draws.
#include "eq_editor/BandPopup.h"
#include "eq_editor/DisplayMaps.h"
#include "tests/eq_editor/support/EqDisplayTestSupport.h"
#include "tests/gpu/render/GpuTestFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WorkerBound.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace eqtest;

namespace eq_panel_gpu_test
{
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

class EqPanelGpuTest : public gputest::GpuFixture
{
protected:
    EqModel model;

    int passCount() { return (int) manager->getPassTimes().size(); }

    bool waitForPasses(int more)
    {
        const int target = passCount() + more;
        return gputest::pumpUntil([&] { return passCount() >= target; });
    }

    void TearDown() override
    {
        panel.reset();
        GpuFixture::TearDown();
    }

    std::unique_ptr<peq::ProEqPanel> panel;
};
} // namespace eq_panel_gpu_test
using namespace eq_panel_gpu_test;

TEST_F(EqPanelGpuTest, DrawsSpectraBandsAndSumOverTheSchemeBackground)
{
    openWindow(776, 279);
    auto& analyser = model.controller.processor->inOutAnalyzer;
    analyser.inEnabled = true;
    analyser.outEnabled = true;
    analyser.sideEnabled = true;

    model.setBand(0, "powered", 1.0f);
    model.setBand(1, "powered", 1.0f);
    model.setBand(1, "gain", 9.0f);
    model.setBand(1, "q", 1.4f);
    model.setBand(2, "powered", 1.0f);
    model.setBand(2, "freq", 9000.0f);
    model.setView("selected_band_idx", 1.0f);
    model.setView("highlighted_band_idx", 1.0f);

    panel = std::make_unique<peq::ProEqPanel>(*manager, model.controller, *model.style);
    top->addAndMakeVisible(*panel);
    panel->setBounds(top->getLocalBounds());

    // Spectra shaped like music: falling with frequency, the output a little lower.
    const auto shape = [](float offset) {
        return [offset](int k) { return offset - 18.0f - 30.0f * (float) k / 400.0f + 6.0f * std::sin((float) k * 0.07f); };
    };
    setSpectrum(analyser.inputChannel, shape(0.0f));
    setSpectrum(analyser.outputChannel, shape(-6.0f));
    setSpectrum(analyser.sideChannel, [](int k) { return -40.0f + 10.0f * std::cos((float) k * 0.03f); });

    ASSERT_TRUE(gputest::pumpUntil([&] { return ! panel->getResponses()->copyFrontCurve(0).isEmpty(); }));
    ASSERT_TRUE(waitForPasses(4));
    const auto frame = readBack();
    ASSERT_TRUE(frame.isValid());
    ASSERT_EQ(frame.getWidth(), 776);

    // What the window shows: the painted layers composited over the frame, as the context does.
    auto image = frame.createCopy();
    {
        juce::Graphics g(image);
        g.drawImageAt(panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f), 0, 0);
    }

    EXPECT_TRUE(sorvane_test::keepScreenshot(image, "eq-display.png"));

    // Top inset, far left (under the scissor, above every curve): the analyser background.
    EXPECT_TRUE(near(frame.getPixelAt(0, 3), juce::Colour(0xff141009), 3))
        << frame.getPixelAt(0, 3).toDisplayString(true);
    // The scale strip is painted in the same colour.
    EXPECT_TRUE(near(image.getPixelAt(5, 270), juce::Colour(0xff141009), 3));

    // The low pass's marker at 9 kHz runs from its response there up to 0 dB in its band colour.
    const int markerX = juce::roundToInt(peq::display::xForFrequency(9000.0, 0.0f, 776.0f));
    const int markerY = juce::roundToInt(peq::display::yForGain(-1.5f, 14.0f, 229.0f, 30.0f));
    int markerBlue = 0, markerGreen = 0;
    for (int mx = markerX - 2; mx <= markerX + 2; ++mx)
        if (image.getPixelAt(mx, markerY).getBlue() > markerBlue)
        {
            markerBlue = image.getPixelAt(mx, markerY).getBlue();
            markerGreen = image.getPixelAt(mx, markerY).getGreen();
        }
    EXPECT_GT(markerBlue, markerGreen + 0x30);

    // Below the input spectrum's line the faint fill lifts the background.
    const int x = 200, k = juce::roundToInt(200.0f / 776.0f * 799.0f / 2.0f);
    const float db = shape(0.0f)(k);
    const int lineY = juce::roundToInt(14.0f - db * 229.0f / 72.0f);
    EXPECT_GT(frame.getPixelAt(x, lineY + 3).getRed(), 0x14);
}

TEST_F(EqPanelGpuTest, PanelsComeAndGoWhileTheRenderThreadDraws)
{
    // A panel that goes must stop the analyser's thread, however long a busy machine keeps a pass.
    const sorvane_test::LongWorkerStopBound bound;
    openWindow(400, 200);
    auto& analyser = model.controller.processor->inOutAnalyzer;
    for (int round = 0; round < 12; ++round)
    {
        panel = std::make_unique<peq::ProEqPanel>(*manager, model.controller, *model.style);
        top->addAndMakeVisible(*panel);
        panel->setBounds(top->getLocalBounds());
        EXPECT_TRUE(analyser.isThreadRunning());
        setSpectrum(analyser.inputChannel, [round](int k) { return -20.0f - (float) ((k + round) % 40); });
        ASSERT_TRUE(waitForPasses(2));
        if (round % 3 == 0)
            model.setBand(round % 3, "powered", 1.0f);
        panel.reset();
        EXPECT_FALSE(analyser.isThreadRunning());
        EXPECT_FALSE(analyser.active.load());
    }
}

TEST_F(EqPanelGpuTest, BandPopupOpensOverTheDisplay)
{
    openWindow(776, 279);
    auto& analyser = model.controller.processor->inOutAnalyzer;
    analyser.inEnabled = true;
    analyser.sideEnabled = true;
    for (int band = 0; band < 3; ++band)
        model.setBand(band, "powered", 1.0f);
    model.setBand(1, "freq", 1200.0f);
    model.setBand(1, "gain", -9.0f);
    model.setBand(1, "q", 1.2f);

    panel = std::make_unique<peq::ProEqPanel>(*manager, model.controller, *model.style);
    top->addAndMakeVisible(*panel);
    panel->setBounds(top->getLocalBounds());
    setSpectrum(analyser.inputChannel, [](int k) { return -20.0f - 30.0f * (float) k / 400.0f + 5.0f * std::sin((float) k * 0.05f); });
    setSpectrum(analyser.sideChannel, [](int k) { return -38.0f + 9.0f * std::cos((float) k * 0.025f); });

    // The pointer rests on the middle band's handle for one hover tick.
    auto& overlay = *panel->getOverlay();
    auto& button = overlay.getBandLayer(1).getDragger().button;
    const auto handleCentre = button.getScreenBounds().getCentre().toFloat();
    overlay.pointerState = [handleCentre] { return peq::OverlayPanel::PointerState { handleCentre, false }; };
    overlay.getHoverTimer().timerCallback();
    ASSERT_TRUE(gputest::pumpUntil([&] { return overlay.getPopup() != nullptr && ! overlay.getPopup()->getBounds().isEmpty(); }));
    auto& popup = *overlay.getPopup();
    EXPECT_EQ(popup.getBandIndex(), 1);
    EXPECT_EQ(popup.getFreqField()->getText(), "1200.0Hz");
    EXPECT_EQ(popup.getGainField()->getText(), "-9.0dB");

    ASSERT_TRUE(gputest::pumpUntil([&] { return ! panel->getResponses()->copyFrontCurve(0).isEmpty(); }));
    ASSERT_TRUE(waitForPasses(4));
    const auto frame = readBack();
    ASSERT_TRUE(frame.isValid());
    auto image = frame.createCopy();
    {
        juce::Graphics g(image);
        g.drawImageAt(panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f), 0, 0);
    }
    EXPECT_TRUE(sorvane_test::keepScreenshot(image, "eq-band-popup.png"));

    // Inside the body: the pop-up's grey at 80 % over the display; in the margin: the band's blue
    // glow.
    const auto body = popup.getBounds().reduced(popup.getGlowInsets().x, popup.getGlowInsets().y);
    const auto inside = image.getPixelAt(body.getX() + 3, body.getBottom() - 3);
    EXPECT_LE(std::abs(inside.getRed() - inside.getBlue()), 8) << inside.toDisplayString(true);
    EXPECT_GE(inside.getRed(), 0x20);
    EXPECT_LE(inside.getRed(), 0x40);
    const auto glow = image.getPixelAt(popup.getBounds().getCentreX(), popup.getY() + popup.getGlowInsets().y - 2);
    EXPECT_GT(glow.getBlue(), glow.getRed() + 0x10) << glow.toDisplayString(true);
}
