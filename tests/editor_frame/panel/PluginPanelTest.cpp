#include <gtest/gtest.h>

#include "editor_frame/panel/PluginPanel.h"

namespace
{

// The panel only holds the editor by reference; the base never calls it, so a placeholder
// address is enough to build one without the rest of the frame.
cmn::PluginEditor& unusedEditor()
{
    alignas(64) static char storage[4096];
    return *reinterpret_cast<cmn::PluginEditor*>(storage);
}

TEST(PluginPanel, NewPanelIsOpaqueSquareAndPaintedInPanelColour)
{
    cmn::PluginPanel panel(unusedEditor());
    EXPECT_TRUE(panel.isOpaque());
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 250, 250));
    EXPECT_TRUE(panel.initPanel());

    const auto image = panel.createComponentSnapshot(panel.getLocalBounds(), false, 1.0f);
    for (auto p : { juce::Point<int>(0, 0), juce::Point<int>(125, 125), juce::Point<int>(249, 249) })
        EXPECT_EQ(image.getPixelAt(p.x, p.y).getARGB(), 0xff17212bu) << p.toString();
}

TEST(PluginPanel, ResizingKeepsChildrenWhereTheyAre)
{
    cmn::PluginPanel panel(unusedEditor());
    juce::Component child;
    panel.addAndMakeVisible(child);
    child.setBounds(10, 20, 30, 40);
    panel.setSize(600, 300);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(10, 20, 30, 40));
    EXPECT_EQ(&panel.getEditor(), &unusedEditor());
}

} // namespace
