// The display's render pass on a real OpenGL context: curve drawing by flags, the grid drawn on
// the GPU, overlays, and destruction while the render thread draws.
#include "tests/controls/spectrum/SpectrumTestSupport.h"
#include "tests/gpu/render/GpuTestFixture.h"

#include <nanovg.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
using cmn::SpectrumComp;
using juce::Colour;

constexpr juce::uint32 backgroundArgb = 0xff0e1621;

struct RenderFixture : gputest::GpuFixture
{
    std::unique_ptr<test::TestProcessor> processor;
    std::unique_ptr<SpectrumComp> comp;

    // A display at (0, 0, 200, 114): plot area (3, 3, 194, 108), one pixel per dB, 0 dB on row 15.
    void openDisplay (int flags)
    {
        openWindow (220, 130);
        processor = spectrum_test::makeProcessor (flags);
        comp = std::make_unique<SpectrumComp> (*manager, *processor);
        comp->showLabels = false;
        comp->setBounds (0, 0, 200, 114);
        top->addAndMakeVisible (*comp);
    }

    void TearDown() override
    {
        comp.reset();
        GpuFixture::TearDown();
        if (processor != nullptr)
            processor->stopAnalysers();
    }

    // A frame drawn after everything set before this call.
    juce::Image freshFrame()
    {
        const auto passes = manager->getPassTimes().size();
        EXPECT_TRUE (gputest::pumpUntil ([&] { return manager->getPassTimes().size() >= passes + 2; }));
        return readBack();
    }
};

bool isBackground (Colour c)
{
    return std::abs (c.getRed() - 0x0e) <= 3 && std::abs (c.getGreen() - 0x16) <= 3 && std::abs (c.getBlue() - 0x21) <= 3;
}

TEST_F (RenderFixture, CurveFlagsDecideWhereTheFillGoes)
{
    openDisplay (0);
    ASSERT_EQ (comp->getPlotArea(), juce::Rectangle<int> (3, 3, 194, 108));
    ASSERT_FLOAT_EQ (comp->zeroDbY, 15.0f);

    juce::Path curve;  // a level line on row 60
    curve.startNewSubPath (3, 60);
    curve.lineTo (100, 60);
    curve.lineTo (197, 60);

    struct Style { juce::uint32 stroke, fill; int flags; float width; };
    Style style { 0, 0, 0, 0 };

    {
        const juce::ScopedLock sl (comp->callbackLock);
        comp->alwaysRender = true;
        comp->renderOverlay = [&] (SpectrumComp& c, juce::NanoVGGraphicsContext& g, const juce::Rectangle<int>&)
        {
            c.drawCurve (g.getContext(), curve, style.stroke, style.fill, style.flags, style.width);
        };
    }

    const auto setStyle = [&] (Style s)
    {
        const juce::ScopedLock sl (comp->callbackLock);
        style = s;
    };

    // Stroke only.
    setStyle ({ 0xffffffff, 0xffff0000, 0, 3.0f });
    auto frame = freshFrame();
    EXPECT_GT (frame.getPixelAt (100, 60).getGreen(), 200);
    EXPECT_TRUE (isBackground (frame.getPixelAt (100, 90)));
    EXPECT_TRUE (isBackground (frame.getPixelAt (100, 40)));

    // A plain fill down to the bottom.
    setStyle ({ 0, 0xffff0000, 2, 1.0f });
    frame = freshFrame();
    EXPECT_EQ (frame.getPixelAt (100, 90).getARGB(), 0xffff0000u);
    EXPECT_TRUE (isBackground (frame.getPixelAt (100, 40)));

    // Flag 1: up to the top.
    setStyle ({ 0, 0xffff0000, 1, 1.0f });
    frame = freshFrame();
    EXPECT_EQ (frame.getPixelAt (100, 40).getARGB(), 0xffff0000u);
    EXPECT_TRUE (isBackground (frame.getPixelAt (100, 90)));

    // Flag 8: a gradient that fades towards the bottom.
    setStyle ({ 0, 0xffff0000, 10, 1.0f });
    frame = freshFrame();
    EXPECT_GT (frame.getPixelAt (100, 62).getRed(), 220);
    EXPECT_LT (frame.getPixelAt (100, 105).getRed(), 90);
    EXPECT_TRUE (isBackground (frame.getPixelAt (100, 40)));

    // Flag 16: hangs from the 0 dB line, fading towards it; nothing above it or below the curve.
    setStyle ({ 0, 0xffff0000, 24, 1.0f });
    frame = freshFrame();
    EXPECT_GT (frame.getPixelAt (100, 57).getRed(), 200);
    EXPECT_LT (frame.getPixelAt (100, 20).getRed(), 90);
    EXPECT_TRUE (isBackground (frame.getPixelAt (100, 10)));
    EXPECT_TRUE (isBackground (frame.getPixelAt (100, 90)));

    // Fully transparent colours draw nothing.
    setStyle ({ 0, 0, 10, 2.0f });
    frame = freshFrame();
    EXPECT_TRUE (isBackground (frame.getPixelAt (100, 60)));
    EXPECT_TRUE (isBackground (frame.getPixelAt (100, 90)));
}

TEST_F (RenderFixture, GridDrawnOnTheGpuLiesOnTheRowsOfItsLevels)
{
    openDisplay (35);
    comp->dbGridColour = juce::Colours::white;
    comp->paintGrid = false;
    comp->showInputLevel = false;
    comp->showOutputLevel = false;

    const auto frame = freshFrame();
    EXPECT_TRUE (isBackground (frame.getPixelAt (2, 2)));
    for (const auto& line : comp->dbLines)
    {
        SCOPED_TRACE (line.label);
        EXPECT_GT (frame.getPixelAt (100, (int) line.y).getGreen(), 0x16 + 20);
    }
    EXPECT_TRUE (isBackground (frame.getPixelAt (100, 18)));  // not a margin below the 0 dB row
}

TEST_F (RenderFixture, LevelCurvesFollowTheAnalysersAndTheOverlayRunsLast)
{
    openDisplay (35);
    std::atomic<int> overlays { 0 };
    juce::Rectangle<int> overlayArea;
    {
        const juce::ScopedLock sl (comp->callbackLock);
        comp->renderOverlay = [&] (SpectrumComp&, juce::NanoVGGraphicsContext&, const juce::Rectangle<int>& a)
        {
            overlayArea = a;
            ++overlays;
        };
    }

    // A steady signal: its output level is drawn on the row of that level, filled below.
    auto block = test::constantBuffer (2, 512, 1.0f);
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
        processor->processBlock (block, midi);
    const auto level = processor->getOutputAnalyser()->level.load();
    ASSERT_GT (level, -90.0f);
    ASSERT_LT (level, 6.0f);
    const auto row = juce::roundToInt (15.0f - level);  // one pixel per dB, 0 dB on row 15

    comp->showInputLevel = false;
    comp->outputLevelStyle = { 0xff00ff00, 0xff0000ff, 1.0f, 2 };
    ASSERT_TRUE (gputest::pumpUntil ([&] { return overlays.load() > 5; }));
    const auto frame = freshFrame();

    EXPECT_EQ (overlayArea, comp->getPlotArea());
    EXPECT_GT (frame.getPixelAt (10, row).getGreen(), 100);         // the curve
    EXPECT_GT (frame.getPixelAt (10, row + 10).getBlue(), 200);     // its fill
    EXPECT_TRUE (isBackground (frame.getPixelAt (10, row - 5)));    // nothing above it
}

TEST_F (RenderFixture, DestroyedWhileTheRenderThreadDraws)
{
    openWindow (320, 200);
    processor = spectrum_test::makeProcessor (35);
    auto panel = std::make_unique<cmn::SpectrumPanel> (spectrum_test::unusedEditor(), *manager, *processor);
    panel->setBounds (0, 0, 320, 200);
    top->addAndMakeVisible (*panel);

    auto overlays = std::make_shared<std::atomic<int>>(0);
    {
        const juce::ScopedLock sl (panel->comp->callbackLock);
        panel->comp->renderOverlay = [overlays] (SpectrumComp&, juce::NanoVGGraphicsContext&, const juce::Rectangle<int>&) { ++*overlays; };
    }

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        auto block = test::constantBuffer (2, 512, 0.25f);
        juce::MidiBuffer midi;
        while (! stop)
        {
            processor->processBlock (block, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    ASSERT_TRUE (gputest::pumpUntil ([&] { return overlays->load() > 3; }));
    panel.reset();
    const auto afterDelete = overlays->load();

    const auto passes = manager->getPassTimes().size();
    EXPECT_TRUE (gputest::pumpUntil ([&] { return manager->getPassTimes().size() > passes + 3; }));
    EXPECT_EQ (overlays->load(), afterDelete);

    stop = true;
    audio.join();
}
} // namespace
