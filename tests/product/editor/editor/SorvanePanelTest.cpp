/*
 * Tests the main panel's vertical stack of plot, knee and side-chain panels and how the panel
 * height is shared among them. It also covers how the processor's show-plots bit mask picks what
 * is visible, and how easy_power hides the knee panel and disables its toggle, even when written
 * from another thread. The mask lives on the processor and is read by each new editor. The plot
 * panel receives only its low four bits.
 */
#include "tests/product/editor/editor/EditorFixture.h"

#include <thread>

namespace editor_test
{
namespace
{

using Rect = juce::Rectangle<int>;

TEST_F(EditorFixture, MainPanelStacksPlotKneeAndSideChainPanels)
{
    openEditor();
    auto& p = mainPanel();
    ASSERT_NE(p.plotPanel, nullptr);
    ASSERT_NE(p.sideChainPanel, nullptr);
    ASSERT_NE(p.kneePanel, nullptr);
    EXPECT_TRUE(p.isOpaque());
    EXPECT_EQ(p.sideChainMinimumHeight(), 280);
    // The plot's background is the side-chain panel's.
    EXPECT_EQ(p.plotPanel->comp->getBackground(), juce::Colour(0xff141009));

    struct Case
    {
        int height;
        bool knee;
        int sideChain, kneeHeight, plot;
    };
    // The side-chain panel takes the bottom with at least 280 pixels (300 at a height of 900), the
    // knee strip is 36 when there is room, and the plot gets the rest. At 600 with the knee, 600 -
    // 280 - 36 = 284. Below 280 the side chain takes the whole height, and at 300 the knee gets
    // only the 20 pixels left over.
    const Case cases[] = {
        { 900, true, 300, 36, 564 },
        { 600, true, 280, 36, 284 },
        { 600, false, 280, 0, 320 },
        { 250, true, 250, 0, 0 },
        { 300, true, 280, 20, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.height) + (c.knee ? " with knee" : " without knee"));
        // Mask 15 has all four bits set; 7 clears bit 8, the bit the knee panel and findToggle(8)
        // follow.
        p.setShowPlots(c.knee ? 15 : 7);
        p.setBounds(0, 0, 1000, c.height);
        // Called explicitly because setBounds with an unchanged size, as in the two 600 cases,
        // would not lay out again after the mask changed.
        p.resized();
        EXPECT_EQ(p.sideChainPanel->getBounds(), Rect(0, c.height - c.sideChain, 1000, c.sideChain));
        EXPECT_EQ(p.plotPanel->getBounds(), Rect(0, 0, 1000, c.plot));
        EXPECT_EQ(p.kneePanel->isVisible(), c.knee);
        if (c.knee)
        {
            EXPECT_EQ(p.kneePanel->getBounds(), Rect(0, c.plot, 1000, c.kneeHeight));
        }
    }

    // A hidden side-chain panel gives its room to the plot.
    p.sideChainPanel->setVisible(false);
    // The 300-pixel height of the last case is kept. With the side chain hidden, the knee strip
    // drops to the bottom at its full 36 and the plot takes 300 - 36 = 264.
    p.resized();
    EXPECT_EQ(p.sideChainPanel->getBounds(), Rect());
    EXPECT_EQ(p.kneePanel->getBounds(), Rect(0, 300 - 36, 1000, 36));
    EXPECT_EQ(p.plotPanel->getBounds(), Rect(0, 0, 1000, 264));
}

TEST_F(EditorFixture, MaskOfMinusOneShowsEverythingAndStoresFifteen)
{
    // -1 is the processor's value before any editor has opened; opening turns it into 15 and sets
    // every frame toggle.
    ASSERT_EQ(processor->showPlots, -1);
    openEditor();
    auto& p = mainPanel();
    EXPECT_EQ(processor->showPlots, 15);
    EXPECT_EQ(p.plotPanel->showPlots.load(), 15);
    EXPECT_TRUE(p.kneePanel->isVisible());
    EXPECT_TRUE(p.plotPanel->comp->showInputLevel);
    EXPECT_TRUE(p.plotPanel->comp->showOutputLevel);
    for (auto* b : frame().buttons)
        EXPECT_TRUE(b->getToggleState()) << b->getButtonText();

    // Bits above the four plots are kept in the processor; the plot uses the low four.
    p.setShowPlots(0x35);
    EXPECT_EQ(processor->showPlots, 0x35);
    // 0x35 keeps 5 in its low four bits. With bits 2 and 8 clear, the output level and the knee
    // panel hide while the input level stays.
    EXPECT_EQ(p.plotPanel->showPlots.load(), 5);
    EXPECT_FALSE(p.kneePanel->isVisible());
    EXPECT_TRUE(p.plotPanel->comp->showInputLevel);
    EXPECT_FALSE(p.plotPanel->comp->showOutputLevel);
}

TEST_F(EditorFixture, StoredMaskDecidesWhatANewEditorShows)
{
    // Mask 2 lacks bit 8, so the new editor opens without the knee panel, and the frame's toggles
    // read back 2.
    processor->showPlots = 2;
    openEditor();
    EXPECT_FALSE(mainPanel().kneePanel->isVisible());
    EXPECT_EQ(mainPanel().plotPanel->showPlots.load(), 2);
    EXPECT_EQ(frame().currentMask(), 2);
}

TEST_F(EditorFixture, EasyModeHidesTheKneePanelAndDisablesTheKneeToggle)
{
    openEditor();
    auto& p = mainPanel();
    auto* knee = frame().findToggle(8);
    const auto plotHeight = p.plotPanel->getHeight();

    // Easy mode hides the knee panel without touching the mask: the toggle stays on and showPlots
    // stays 15, while the plot grows by the strip's 36 pixels.
    setPlain("easy_power", 1.0f);
    EXPECT_FALSE(p.kneePanel->isVisible());
    EXPECT_FALSE(knee->isEnabled());
    EXPECT_TRUE(knee->getToggleState());
    EXPECT_EQ(processor->showPlots, 15);
    EXPECT_EQ(p.plotPanel->getHeight(), plotHeight + 36);

    setPlain("easy_power", 0.0f);
    EXPECT_TRUE(p.kneePanel->isVisible());
    EXPECT_TRUE(knee->isEnabled());
    EXPECT_EQ(p.plotPanel->getHeight(), plotHeight);

    // With the knee bit off, leaving easy mode keeps the panel hidden.
    p.setShowPlots(7);
    setPlain("easy_power", 1.0f);
    setPlain("easy_power", 0.0f);
    EXPECT_FALSE(p.kneePanel->isVisible());
    EXPECT_TRUE(knee->isEnabled());
}

TEST_F(EditorFixture, EasyModeFromAnotherThreadIsAppliedOnTheMessageThread)
{
    openEditor();
    auto& p = mainPanel();
    // The parameter is written on a plain std::thread and joined, so anything that ran on that
    // thread would already show in the checks below.
    std::thread automation([this] { sorvane_test::setPlainParameter(*processor, "easy_power", 1.0f); });
    automation.join();

    // Nothing was touched on the other thread.
    EXPECT_TRUE(p.kneePanel->isVisible());
    EXPECT_TRUE(frame().findToggle(8)->isEnabled());

    // pumpUntil runs the message loop, which is where the editor applies the easy-mode change.
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return ! p.kneePanel->isVisible(); }));
    EXPECT_FALSE(frame().findToggle(8)->isEnabled());
}

} // namespace
} // namespace editor_test
