/*
 * Checks the floating control panel and the frame that carries it. It covers the panel's size and
 * control placement, where the frame sits according to the fractions stored in the processor, and
 * how moves, collapsing and key presses update those fractions and the collapsed flag. It also
 * covers mouse dragging, double clicks, long presses, the date-driven seasonal artwork and the
 * drawn pixels. Panels come from TestControlPanel through a factory handed to the fixture's
 * editor, and the state lives in the processor's controlPanelX, controlPanelY and
 * controlPanelCollapsed, which the editor reads when it places the frame.
 */
#include "tests/editor_frame/frame/FrameTestSupport.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "plugin_core/resources/EmbeddedResources.h"

namespace frametest
{
namespace
{

using Rect = juce::Rectangle<int>;

class ControlPanel : public FrameFixture
{
protected:
    // Builds the editor with a factory that makes a TestControlPanel and fills it with controls
    // before the editor installs it in a frame.
    FrameEditor& makePanelEditor(bool onDesktop = true)
    {
        return makeEditor(onDesktop, [](cmn::PluginEditor& e) {
            auto* panel = new TestControlPanel(e);
            panel->createControls();
            return panel;
        });
    }

    cmn::PluginControlPanelFrame& frame() { return *editor->getControlPanelFrame(); }
    // Only valid after makePanelEditor: an editor built without a factory has no control panel,
    // and this would dereference a null result.
    TestControlPanel& panel() { return *dynamic_cast<TestControlPanel*>(editor->getControlPanel()); }

    // Builds a synthetic event on c for calling the mouse handlers directly: the press was at
    // down, the pointer is now at now, and clicks sets the click count.
    juce::MouseEvent mouseEvent(juce::Component& c, juce::Point<float> down, juce::Point<float> now,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), now, mods, 0, 0, 0, 0, 0, &c, &c,
                                juce::Time::getCurrentTime(), down, juce::Time::getCurrentTime(), clicks, false);
    }
};

TEST_F(ControlPanel, PanelSizeAndControlsPlacedOutwardFromTheirFractions)
{
    makePanelEditor(false);
    EXPECT_EQ(panel().getBounds().getWidth(), 834);
    EXPECT_EQ(panel().getBounds().getHeight(), 212);
    // The lamp's strip fractions read as x, y, width and height, and the edges are rounded
    // outward. Left 0.1 * 834 = 83.4 becomes 83 and right 83.4 + 0.3 * 834 = 333.6 becomes 334,
    // giving width 251. Top 42.4 becomes 42 and bottom 42.4 + 0.4 * 212 = 127.2 becomes 128,
    // giving height 86.
    EXPECT_EQ(panel().getControls()[0]->getBounds(), Rect(83, 42, 251, 86));
    // A control without a strip gets no area.
    EXPECT_EQ(panel().getControls()[1]->getBounds(), Rect(0, 0, 0, 0));
    EXPECT_FALSE(panel().isOpaque());

    int minW, minH, maxW, maxH;
    editor->getSizeLimits(minW, minH, maxW, maxH);
    // With a control panel the minimum differs from the 1024 x 600 that an editor without one
    // reports.
    EXPECT_EQ(minW, 954);
    EXPECT_EQ(minH, 412);
}

TEST_F(ControlPanel, FramePlacementFromStoredFractions)
{
    auto& e = makePanelEditor(false);
    // The frame is 4 wider and 24 taller than the panel, which sits 20 below the frame's top. x
    // 331 = 750 - 838 / 2 puts the frame's centre at half of the 1500-wide main panel, and y is
    // held at the main panel's top, 30.
    EXPECT_EQ(frame().getBounds(), Rect(331, 30, 838, 236));
    EXPECT_EQ(panel().getBounds(), Rect(0, 20, 834, 212));

    struct Case
    {
        float fx, fy;
        int w, h;
        juce::Point<int> expected;
    };
    // The frame's centre goes to the fraction of the main panel (0, 30, 1500, 810), and then its
    // edges are clamped inside that panel. Fraction 0.5 gives 750 - 200 = 550. y 0 would put the
    // top at 30 - 100 = -70, which clamps to 30. Fraction 1.0 gives 1500 - 400 = 1100 and 840 -
    // 200 = 640. When the frame is larger than the main panel, the far clamp wins: 1600 wide gives
    // 1500 - 1600 = -100, and 1000 high gives 840 - 1000 = -160.
    const Case cases[] = {
        { 0.5f, 0.0f, 400, 200, { 550, 30 } },
        { 1.0f, 1.0f, 400, 200, { 1100, 640 } },
        { 0.0f, 0.0f, 400, 200, { 0, 30 } },
        { 0.5f, 0.0f, 1600, 200, { -100, 30 } },
        { 0.5f, 0.5f, 400, 1000, { 550, -160 } },
    };
    for (const auto& c : cases)
    {
        processor->controlPanelX = c.fx;
        processor->controlPanelY = c.fy;
        frame().setSize(c.w, c.h);
        e.placeControlPanelFrame();
        EXPECT_EQ(frame().getPosition(), c.expected) << c.fx << ", " << c.fy << ", " << c.w;
    }
}

TEST_F(ControlPanel, MovesAreStoredAsClampedFractionsOfTheMainPanel)
{
    // The editor is on the desktop so that screen positions can be turned into main-panel
    // coordinates.
    auto& e = makePanelEditor(true);
    const auto mainOrigin = e.getMainPanel()->getScreenPosition();
    struct Case
    {
        juce::Point<int> local;
        float fx, fy;
    };
    // The point is stored as a fraction of the 1500 x 810 main panel, each part clamped to 0..1.
    // (750, 405) is half of each side, -300 clamps to 0, and (3000, 5000) clamps to 1.
    const Case cases[] = {
        { { 750, 405 }, 0.5f, 0.5f },
        { { -300, 100 }, 0.0f, 100.0f / 810.0f },
        { { 3000, 5000 }, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        e.controlPanelFrameMoved(mainOrigin + c.local);
        EXPECT_FLOAT_EQ(processor->controlPanelX, c.fx);
        EXPECT_FLOAT_EQ(processor->controlPanelY, c.fy);
    }
}

TEST_F(ControlPanel, CollapseKeepsTheRightEdgeAndStoresTheState)
{
    makePanelEditor(true);
    processor->controlPanelX = 0.8f;
    processor->controlPanelY = 0.3f;
    editor->placeControlPanelFrame();
    const auto before = frame().getBounds();

    frame().setCollapsed(true);
    EXPECT_TRUE(processor->controlPanelCollapsed);
    EXPECT_FALSE(panel().isVisible());
    const auto t = cmn::PluginControlPanelFrame::widestButtonText();
    // Collapsed, the frame is 124 high and as wide as the larger of 124 and the widest button text
    // plus 80. It keeps its right edge to within a pixel.
    EXPECT_EQ(frame().getWidth(), juce::jmax(124, t + 80));
    EXPECT_EQ(frame().getHeight(), 124);
    EXPECT_NEAR(frame().getRight(), before.getRight(), 1);
    // The editor stores the new centre's fractions and places the frame from them again: with
    // no clamping involved the top stays too.
    EXPECT_NEAR(frame().getY(), before.getY(), 1);
    // The stored y fraction is the collapsed centre, top + 124 / 2, measured from the main panel's
    // top and divided by its height of 810.
    EXPECT_NEAR(processor->controlPanelY,
                (float) (before.getY() + 62 - editor->getMainPanel()->getY()) / 810.0f, 0.002f);

    frame().setCollapsed(false);
    EXPECT_FALSE(processor->controlPanelCollapsed);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(frame().getWidth(), before.getWidth());
    // Expanding restores the old width. Going through fractions twice allows the right edge 2
    // pixels of rounding.
    EXPECT_NEAR(frame().getRight(), before.getRight(), 2);
}

TEST_F(ControlPanel, CollapsedStateComesBackWithTheNextEditor)
{
    processor->controlPanelCollapsed = true;
    makePanelEditor(false);
    // The collapsed flag held by the processor is applied when the new editor builds its frame.
    EXPECT_TRUE(frame().isCollapsed());
    EXPECT_EQ(frame().getHeight(), 124);
}

TEST_F(ControlPanel, ControlArrowKeysCollapseAndExpand)
{
    auto& e = makePanelEditor(false);
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // Only Ctrl+Up and Ctrl+Down are consumed, and only when they change the state. Up without
    // Ctrl, Ctrl+Down while expanded and Ctrl+Up while collapsed all return false. An extra Shift
    // does not stop Ctrl+Down.
    EXPECT_FALSE(e.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_FALSE(frame().isCollapsed());
    EXPECT_FALSE(e.keyPressed(juce::KeyPress(juce::KeyPress::downKey, ctrl, 0)));
    EXPECT_TRUE(e.keyPressed(juce::KeyPress(juce::KeyPress::upKey, ctrl, 0)));
    EXPECT_TRUE(frame().isCollapsed());
    EXPECT_FALSE(e.keyPressed(juce::KeyPress(juce::KeyPress::upKey, ctrl, 0)));
    EXPECT_TRUE(e.keyPressed(juce::KeyPress(juce::KeyPress::downKey, ctrl | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(frame().isCollapsed());
    EXPECT_FALSE(e.keyPressed(juce::KeyPress('a', ctrl, 'a')));
}

TEST_F(ControlPanel, WithoutAFrameKeysAreNotUsed)
{
    auto& e = makeEditor(false);
    // With no frame, the keys pass through and a move leaves the stored fractions at 0.
    EXPECT_FALSE(e.keyPressed(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0)));
    e.controlPanelFrameMoved({ 100, 100 });
    EXPECT_EQ(processor->controlPanelX, 0.0f);
    EXPECT_EQ(processor->controlPanelY, 0.0f);
}

TEST_F(ControlPanel, DraggingTheFrameOrThePanelMovesItButARightDragDoesNot)
{
    auto& e = makePanelEditor(true);
    const auto start = frame().getBounds();
    frame().mouseDown(mouseEvent(frame(), { 10, 10 }, { 10, 10 }));
    frame().mouseDrag(mouseEvent(frame(), { 10, 10 }, { 110.4f, 60.6f }));
    // The move follows the pointer offset (100.4, 50.6) rounded to whole pixels, (100, 51).
    EXPECT_EQ(frame().getPosition(), start.getPosition() + juce::Point<int>(100, 51));

    const auto moved = frame().getBounds();
    frame().mouseDown(mouseEvent(frame(), { 10, 10 }, { 10, 10 }, juce::ModifierKeys::rightButtonModifier));
    frame().mouseDrag(mouseEvent(frame(), { 10, 10 }, { 200, 100 }, juce::ModifierKeys::rightButtonModifier));
    // A right-button drag leaves the frame where it was.
    EXPECT_EQ(frame().getBounds(), moved);

    panel().mouseDown(mouseEvent(panel(), { 50, 50 }, { 50, 50 }));
    panel().mouseDrag(mouseEvent(panel(), { 50, 50 }, { 20, 50 }));
    // Dragging inside the panel moves the whole frame too, and a left press there asks for no
    // context menu.
    EXPECT_EQ(frame().getPosition(), moved.getPosition() + juce::Point<int>(-30, 0));
    EXPECT_EQ(panel().contextMenus, 0);
    juce::ignoreUnused(e);
}

TEST_F(ControlPanel, DoubleClicksToggleFromHeaderAndFromInsideThePanel)
{
    makePanelEditor(true);
    frame().mouseDoubleClick(mouseEvent(frame(), { 5, 5 }, { 5, 5 }, {}, 2));
    EXPECT_TRUE(frame().isCollapsed());
    frame().mouseDoubleClick(mouseEvent(frame(), { 5, 5 }, { 5, 5 }, {}, 2));
    EXPECT_FALSE(frame().isCollapsed());
    // A double click inside the panel toggles the frame as well. The collapse button's click
    // arrives through the message queue, so the messages are drained first.
    panel().mouseDoubleClick(mouseEvent(panel(), { 50, 50 }, { 50, 50 }, {}, 2));
    EXPECT_TRUE(frame().isCollapsed());
    frame().getCollapseButton()->triggerClick();
    drainMessages();
    EXPECT_FALSE(frame().isCollapsed());
}

TEST_F(ControlPanel, LongPressInTouchModeAsksForTheContextMenu)
{
    makePanelEditor(true);
    auto& p = panel();
    p.setTouchModeForTests(true);
    p.mouseDown(mouseEvent(p, { 50, 50 }, { 50, 50 }));
    // In touch mode, a press that moves only 3 pixels keeps the long-press timer running. The test
    // runs the timer's callback directly, and it asks for the menu once.
    p.mouseDrag(mouseEvent(p, { 50, 50 }, { 53, 53 }));
    p.timerCallback();
    EXPECT_EQ(p.contextMenus, 1);

    p.mouseDown(mouseEvent(p, { 50, 50 }, { 50, 50 }));
    // A 6-pixel move stops the timer, so the release asks for nothing.
    p.mouseDrag(mouseEvent(p, { 50, 50 }, { 56, 50 }));
    EXPECT_FALSE(p.isTimerRunning());
    p.mouseUp(mouseEvent(p, { 50, 50 }, { 56, 50 }));
    EXPECT_EQ(p.contextMenus, 1);

    p.setTouchModeForTests(false);
    // Outside touch mode, a right-button press asks for the menu at once.
    p.mouseDown(mouseEvent(p, { 50, 50 }, { 50, 50 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(p.contextMenus, 2);
}

TEST_F(ControlPanel, SeasonalArtworkByLocalDate)
{
    struct Case
    {
        int month, day, resource;
    };
    // juce::Time counts months from 0, so 11 is December, 9 is October and 0 is January. Winter
    // artwork shows from 21 to 31 December and autumn artwork from 21 to 31 October. None shows on
    // the 20th of those months, on 1 January or in July.
    const Case cases[] = {
        { 11, 20, 0 }, { 11, 21, cmn::resid::winterArtwork }, { 11, 31, cmn::resid::winterArtwork },
        { 0, 1, 0 },   { 9, 20, 0 },                           { 9, 21, cmn::resid::autumnArtwork },
        { 9, 31, cmn::resid::autumnArtwork }, { 6, 25, 0 },
    };
    makeEditor(false);
    for (const auto& c : cases)
    {
        const juce::Time date(2026, c.month, c.day, 12, 0, 0, 0, true);
        EXPECT_EQ(cmn::PluginControlPanel::seasonalArtworkFor(date), c.resource) << c.month << "/" << c.day;
        // The panel takes its date from the injected clock and has an overlay only when there is
        // artwork.
        TestControlPanel p(*editor, [date] { return date; });
        EXPECT_EQ(p.getSeasonalResourceId(), c.resource);
        EXPECT_EQ(p.getSeasonalOverlay() != nullptr, c.resource != 0);
    }
}

TEST_F(ControlPanel, TheBackgroundIsTheProjectsResampledCopyOfThePicture)
{
    makePanelEditor(false);
    auto& p = panel();
    for (const auto size : { Rect(0, 0, p.getWidth(), p.getHeight()), Rect(0, 0, 500, 130) })
    {
        p.setSize(size.getWidth(), size.getHeight());
        juce::Image painted(juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        {
            juce::Graphics g(painted);
            p.paint(g);
        }
        // The background must equal the project's resampler output pixel for pixel, both at the
        // panel's own size and at 500 x 130.
        const auto expected = resizeImage(p.backgroundPicture(), size.getWidth(), size.getHeight());
        ASSERT_TRUE(expected.isValid());
        int differing = 0;
        for (int y = 0; y < size.getHeight(); ++y)
            for (int x = 0; x < size.getWidth(); ++x)
                differing += painted.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << size.toString();
    }
}

TEST_F(ControlPanel, FrameDrawing)
{
    makePanelEditor(false);
    frame().setCollapsed(true);
    const auto image = snapshot(frame());
    // Collapsed, the header at the top is drawn in its own colour and the body below it in the
    // panel colour.
    EXPECT_EQ(image.getPixelAt(40, 2).getARGB(), 0xff2c353eu) << "header";
    EXPECT_EQ(image.getPixelAt(3, 30).getARGB(), 0xff17212bu) << "collapsed body";
    // The bottom-right pixel lies in the shadow margin, so it is partly but not fully transparent.
    const auto corner = image.getPixelAt(frame().getWidth() - 1, frame().getHeight() - 1);
    EXPECT_GT(corner.getAlpha(), 0) << "shadow margin";
    EXPECT_LT(corner.getAlpha(), 0x66);
    // A logo fills the middle of the body.
    const auto centre = image.getPixelAt((frame().getWidth() - 4) / 2, 20 + (frame().getHeight() - 24) / 2);
    EXPECT_NE(centre.getARGB(), 0xff17212bu);
}

} // namespace
} // namespace frametest
