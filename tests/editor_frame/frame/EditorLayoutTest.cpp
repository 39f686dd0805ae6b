/*
 * Checks the editor's own layout and behaviour without a control panel. It covers where the
 * toolbar, status bar, main panel and right panel go at various sizes, the right panel's close
 * button, and remembering the size in the processor. It also covers the default main panel, the
 * size limits, the background painting and preset files dragged onto the editor.
 */
#include "tests/editor_frame/frame/FrameTestSupport.h"

#include "editor_frame/right_panel/PluginRightPanel.h"
#include "editor_frame/status_bar/PluginStatusBar.h"
#include "editor_frame/toolbar/PluginToolbar.h"

namespace frametest
{
namespace
{

using Rect = juce::Rectangle<int>;

class EditorLayout : public FrameFixture
{
};

TEST_F(EditorLayout, FurnitureAtFullSizeAndSmallHeights)
{
    auto& e = makeEditor(false);
    struct Case
    {
        int w, h;
        bool rightPanelShown;
        Rect toolbar, statusBar, mainPanel, rightPanel;
    };
    // The toolbar takes the top 30 pixels, the status bar the bottom 30 and the main panel the
    // rest. The 250-wide right panel sits at the right edge whether shown or not, and only when
    // shown does it narrow the main panel to 1250. Short windows fill the toolbar first: at 45
    // high the status bar gets the 15 left over, and at 20 the toolbar itself shrinks to 20. At
    // 200 wide the main panel's width drops to 0 and the right panel keeps its 250, starting at
    // -50.
    const Case cases[] = {
        { 1500, 870, false, { 0, 0, 1500, 30 }, { 0, 840, 1500, 30 }, { 0, 30, 1500, 810 }, { 1250, 30, 250, 810 } },
        { 1500, 870, true, { 0, 0, 1500, 30 }, { 0, 840, 1500, 30 }, { 0, 30, 1250, 810 }, { 1250, 30, 250, 810 } },
        { 1200, 60, false, { 0, 0, 1200, 30 }, { 0, 30, 1200, 30 }, { 0, 30, 1200, 0 }, { 950, 30, 250, 0 } },
        { 1200, 45, false, { 0, 0, 1200, 30 }, { 0, 30, 1200, 15 }, { 0, 30, 1200, 0 }, { 950, 30, 250, 0 } },
        { 1200, 20, false, { 0, 0, 1200, 20 }, { 0, 20, 1200, 0 }, { 0, 20, 1200, 0 }, { 950, 20, 250, 0 } },
        { 200, 300, true, { 0, 0, 200, 30 }, { 0, 270, 200, 30 }, { 0, 30, 0, 240 }, { -50, 30, 250, 240 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h) + (c.rightPanelShown ? " with right panel" : ""));
        e.getRightPanel()->setVisible(c.rightPanelShown);
        e.setSize(c.w, c.h);
        // Changing only the right panel's visibility does not lay the editor out again, and
        // setSize with an unchanged size does nothing, so resized is called explicitly.
        e.resized();
        EXPECT_EQ(e.getToolbar()->getBounds(), c.toolbar);
        EXPECT_EQ(e.getStatusBar()->getBounds(), c.statusBar);
        EXPECT_EQ(e.getMainPanel()->getBounds(), c.mainPanel);
        EXPECT_EQ(e.getRightPanel()->getBounds(), c.rightPanel);
    }
}

TEST_F(EditorLayout, RightPanelStartsHiddenAndItsCloseButtonGivesTheWidthBack)
{
    auto& e = makeEditor(false);
    auto& panel = *e.getRightPanel();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.getParentComponent(), &e);

    panel.setVisible(true);
    e.resized();
    EXPECT_EQ(e.getMainPanel()->getWidth(), 1250);
    // The 26-pixel close button sits 2 in from the right panel's top and right edges: 250 - 26 - 2
    // = 222.
    EXPECT_EQ(panel.getCloseButton().getBounds(), Rect(222, 2, 26, 26));
    EXPECT_EQ(panel.getCloseButton().getEdgeIndent(), 7);

    // Clicking the button hides the panel. Once the queued click has run, the main panel gets the
    // full 1500 width back.
    panel.getCloseButton().triggerClick();
    drainMessages();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(e.getMainPanel()->getBounds(), Rect(0, 30, 1500, 810));
}

TEST_F(EditorLayout, RememberedSizeFollowsEveryLayoutOnceSwitchedOn)
{
    auto& e = makeEditor(false);
    // Switched on after the first size was applied: nothing stored yet.
    EXPECT_EQ(processor->editorWidth, -1);
    EXPECT_EQ(processor->editorHeight, -1);
    e.setSize(1200, 700);
    EXPECT_EQ(processor->editorWidth, 1200);
    EXPECT_EQ(processor->editorHeight, 700);

    // Once remembering is switched off, later sizes no longer reach the processor.
    e.setRememberSize(false);
    e.setSize(1000, 650);
    EXPECT_EQ(processor->editorWidth, 1200);
}

TEST_F(EditorLayout, DefaultMainPanelIsAPlainOpaquePanelInThePanelColour)
{
    makeEditor(false);
    cmn::PluginPanel panel(*editor);
    EXPECT_TRUE(panel.isOpaque());
    // Made on its own, the default panel is 250 x 250 and filled in the panel colour.
    EXPECT_EQ(panel.getBounds(), Rect(0, 0, 250, 250));
    EXPECT_TRUE(panel.initPanel());
    EXPECT_EQ(&panel.getEditor(), editor.get());
    const auto image = snapshot(panel);
    for (auto p : { juce::Point<int>(0, 0), juce::Point<int>(125, 125), juce::Point<int>(249, 249) })
        EXPECT_EQ(image.getPixelAt(p.x, p.y).getARGB(), 0xff17212bu) << p.toString();

    // Resizing leaves children where they are.
    juce::Component child;
    panel.addAndMakeVisible(child);
    child.setBounds(10, 20, 30, 40);
    panel.setSize(600, 300);
    EXPECT_EQ(child.getBounds(), Rect(10, 20, 30, 40));
    // The editor's own main panel is exactly this class, not a subclass.
    EXPECT_EQ(typeid(*editor->getMainPanel()), typeid(cmn::PluginPanel));
}

TEST_F(EditorLayout, SizeLimitsWithoutControlPanel)
{
    auto& e = makeEditor(false);
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    e.getSizeLimits(minW, minH, maxW, maxH);
    // Without a control panel the editor allows sizes from 1024 x 600 up to 10000 in each
    // direction.
    EXPECT_EQ(minW, 1024);
    EXPECT_EQ(minH, 600);
    EXPECT_EQ(maxW, 10000);
    EXPECT_EQ(maxH, 10000);
}

TEST_F(EditorLayout, PaintFillsWindowColourAndTopBand)
{
    auto& e = makeEditor(false);
    e.getToolbar()->setVisible(false);
    e.getMainPanel()->setVisible(false);
    e.getStatusBar()->setVisible(false);
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g(image);
        e.setSize(200, 100);
        e.paint(g);
    }
    // With the children hidden, the top band of 30 rows shows the panel colour and everything
    // below it shows the window colour.
    EXPECT_EQ(image.getPixelAt(5, 5).getARGB(), 0xff17212bu);
    EXPECT_EQ(image.getPixelAt(5, 29).getARGB(), 0xff17212bu);
    EXPECT_EQ(image.getPixelAt(5, 30).getARGB(), 0xff0e1621u);
    EXPECT_EQ(image.getPixelAt(199, 99).getARGB(), 0xff0e1621u);
}

TEST_F(EditorLayout, PresetFilesAreAcceptedByExtensionInAnyCase)
{
    auto& e = makeEditor(false);
    // A list is accepted if any one file ends in the preset extension, compared without regard to
    // case.
    EXPECT_TRUE(e.isInterestedInFileDrag({ "/tmp/a.txt", "/tmp/My Preset.OVSV_PRESET" }));
    EXPECT_TRUE(e.isInterestedInFileDrag({ "/tmp/x.ovsv_preset" }));
    // A trailing .bak is refused, and so is a name that equals the extension without its dot. An
    // empty list is refused too.
    EXPECT_FALSE(e.isInterestedInFileDrag({ "/tmp/a.txt", "/tmp/b.ovsv_preset.bak", "/tmp/ovsv_preset" }));
    EXPECT_FALSE(e.isInterestedInFileDrag({}));
}

TEST_F(EditorLayout, DroppedPresetIsImportedIntoTheUserFolder)
{
    auto& e = makeEditor(false);
    auto source = home.getChildFile("Dropped.OVSV_PRESET");
    juce::XmlElement preset("OV_Sorvane");
    preset.setAttribute("threshold", "0.25");
    preset.setAttribute("uid", juce::Uuid().toString());
    preset.setAttribute("preset_name", "Dropped");
    ASSERT_TRUE(preset.writeTo(source));

    // The dropped file is imported into the User folder below the preset folder, which lies under
    // the temporary home. After the queued messages run, exactly one preset file must be there.
    e.filesDropped({ source.getFullPathName() }, 10, 10);
    drainMessages();
    const auto userFolder = cmn::getPresetFolder().getChildFile("User");
    EXPECT_EQ(userFolder.getNumberOfChildFiles(juce::File::findFiles, "*.ovsv_preset"), 1);
}

} // namespace
} // namespace frametest
