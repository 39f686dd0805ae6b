// The side-chain panel on the editor's real OpenGL context with a signal running through the
// processor: meters, read-outs and the equaliser display drawn as the window shows them.
#include "product/editor/sidechain/SideChainPanel.h"
#include "tests/product/editor/panels/PanelTestSupport.h"
#include "tests/standalone/e2e/X11Desktop.h"
#include "tests/support/Screenshots.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace panel_test
{
namespace
{
class SideChainPanelPicture : public PanelFixture
{
protected:
    void closePanels() override
    {
        stopAudio = true;
        if (audio.joinable())
            audio.join();
        panel.reset();
    }

    // A real-time signal: a low tone and a brighter one whose levels swell and fade.
    void startSignal()
    {
        audio = std::thread([this] {
            juce::AudioBuffer<float> block(2, 512);
            juce::MidiBuffer midi;
            double t = 0.0;
            while (! stopAudio)
            {
                for (int i = 0; i < 512; ++i, t += 1.0 / 48000.0)
                {
                    const double swell = 0.3 + 0.25 * std::sin(juce::MathConstants<double>::twoPi * 0.4 * t);
                    const double low = std::sin(juce::MathConstants<double>::twoPi * 110.0 * t);
                    const double high = 0.4 * std::sin(juce::MathConstants<double>::twoPi * 2400.0 * t);
                    block.setSample(0, i, (float) (swell * (low + high)));
                    block.setSample(1, i, (float) (swell * (0.8 * low + high)));
                }
                processor->processBlock(block, midi);
                std::this_thread::sleep_for(std::chrono::microseconds(10667));
            }
        });
    }

    std::unique_ptr<SideChainPanel> panel;
    std::atomic<bool> stopAudio { false };
    std::thread audio;
    sorvane_test::X11Desktop desktop;
};

TEST_F(SideChainPanelPicture, MetersAndEqualiserWithARunningSignal)
{
    ASSERT_TRUE(desktop.isOpen());
    ScopedStandalone standalone;

    // A boosted middle band so the display shows a curve.
    setPlain("SC_Mid_powered", 1.0f);
    setPlain("SC_Mid_gain", 8.0f);
    setPlain("SC_Lo_powered", 1.0f);

    editor->setSize(1000, 280);
    panel = std::make_unique<SideChainPanel>(*editor);
    editor->addAndMakeVisible(*panel);
    panel->setBounds(0, 0, 1000, 280);
    editor->addToDesktop(0);
    editor->setTopLeftPosition(0, 0);
    editor->setVisible(true);
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return editor->getRenderManager().isContextCreated(); }));

    startSignal();
    const auto start = juce::Time::getMillisecondCounter();
    sorvane_test::pumpUntil([&] { return juce::Time::getMillisecondCounter() - start > 2500; }, 4000);

    // Read-outs on, refreshed once by their own timer.
    const auto click = mouseEvent(*panel, { 150.0f, 8.0f });
    panel->mouseDown(click);
    ASSERT_TRUE(panel->areReadoutsOn());
    sorvane_test::pumpUntil([&] { return panel->getMeter(SideChainPanel::inputMeter).readoutText.isNotEmpty(); });
    EXPECT_TRUE(panel->getMeter(SideChainPanel::inputMeter).readoutText.isNotEmpty());

    // The input meter's column lights up once the bars draw the level, and the read-out strip
    // above it shows the level's digits.
    const auto meter = panel->getMeter(SideChainPanel::inputMeter).meter->getBounds().reduced(4, 0);
    const auto strip = panel->getMeter(SideChainPanel::inputMeter).readoutArea;
    const auto litPixels = [&](const juce::Image& image) { return brightPixels(image, meter, 0.35f); };
    const auto readoutInk = [&](const juce::Image& image) { return brightPixels(image, strip, 0.2f); };
    const auto window = (::Window) (juce::pointer_sized_int) editor->getWindowHandle();
    juce::Image picture;
    sorvane_test::pumpUntil([&] {
        picture = desktop.capture(window);
        return picture.isValid() && litPixels(picture) > 200 && readoutInk(picture) > 10;
    });
    ASSERT_TRUE(picture.isValid());
    EXPECT_GT(litPixels(picture), 200);
    EXPECT_GT(readoutInk(picture), 10);
    EXPECT_TRUE(sorvane_test::keepScreenshot(picture.getClippedImage({ 0, 0, 1000, 280 }), "side-chain-panel.png"));

    // The controls column and the equaliser display's background as painted.
    EXPECT_TRUE(near(picture.getPixelAt(3, 200), juce::Colour(0xff17212b)));
    EXPECT_TRUE(near(picture.getPixelAt(170, 5), juce::Colour(0xff141009)));
}
} // namespace
} // namespace panel_test
