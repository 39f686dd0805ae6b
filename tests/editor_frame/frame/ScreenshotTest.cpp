#include "tests/editor_frame/frame/FrameTestSupport.h"

#include "editor_frame/toolbar/PluginToolbar.h"
#include "tests/standalone/e2e/X11Desktop.h"
#include "tests/support/Screenshots.h"

namespace frametest
{
namespace
{

// The whole frame as the window shows it: GPU-drawn level bars under the painted furniture.
class FrameScreenshot : public FrameFixture
{
protected:
    // The window once the renderer has drawn `probe` in the expected colour (bounded wait).
    juce::Image captureEditor(juce::Point<int> probe, juce::uint32 colour)
    {
        juce::Image image;
        pumpUntil([&] {
            image = desktop.capture((::Window) (juce::pointer_sized_int) editor->getWindowHandle());
            return image.isValid() && image.getPixelAt(probe.x, probe.y).getARGB() == colour;
        }, 10000);
        drainMessages(300);
        return desktop.capture((::Window) (juce::pointer_sized_int) editor->getWindowHandle());
    }

    void keep(const juce::Image& image, const juce::String& name)
    {
        EXPECT_TRUE(sorvane_test::keepScreenshot(image, name));
    }

    sorvane_test::X11Desktop desktop;
};

TEST_F(FrameScreenshot, FrameWithTheMenuClosedAndOpen)
{
    ASSERT_TRUE(desktop.isOpen());
    processor->prepareToPlay(44100.0, 512);
    auto& e = makeEditor(true, [](cmn::PluginEditor& owner) {
        auto* panel = new TestControlPanel(owner);
        panel->createControls();
        return panel;
    });
    e.setTopLeftPosition(0, 0);
    ASSERT_TRUE(pumpUntil([&] { return e.getRenderManager().isContextCreated(); }, 10000));

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto s = 0.4f * std::sin(0.05f * (float) (block * 512 + i));
            buffer.setSample(0, i, s);
            buffer.setSample(1, i, 0.7f * s);
        }
        processor->processBlock(buffer, midi);
    }

    const auto closed = captureEditor({ 600, 15 }, 0xff17212b);
    ASSERT_EQ(closed.getWidth(), 1500);
    ASSERT_EQ(closed.getHeight(), 870);
    keep(closed, "editor-frame.png");
    EXPECT_EQ(closed.getPixelAt(600, 15).getARGB(), 0xff17212bu) << "toolbar";
    EXPECT_EQ(closed.getPixelAt(100, 600).getARGB(), 0xff17212bu) << "main panel";
    EXPECT_EQ(closed.getPixelAt(1480, 855).getARGB(), 0xff17212bu) << "status bar's free square";

    e.getSidePanel()->animateMoves = false;
    e.getToolbar()->getMenuButton().triggerClick();
    const auto open = captureEditor({ 100, 20 }, 0xff276899);
    keep(open, "editor-frame-menu.png");
    EXPECT_EQ(open.getPixelAt(100, 20).getARGB(), 0xff276899u) << "menu header";
    // The list's own khaki fill stays behind its opaque viewport; the rows show the menu colour.
    EXPECT_EQ(open.getPixelAt(100, 500).getARGB(), 0xff17212bu) << "menu list";
    const auto dimmed = open.getPixelAt(1000, 600);
    EXPECT_LT(dimmed.getBrightness(), closed.getPixelAt(1000, 600).getBrightness()) << "overlay dims the rest";
}

} // namespace
} // namespace frametest
