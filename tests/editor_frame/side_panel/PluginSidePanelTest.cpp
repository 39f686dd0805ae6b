/*
 * Tests a 250-pixel left-side panel placed inside a 1500×870 parent that is on the desktop; each
 * test starts from the hidden bounds that `boundsInParent` gives. The tests drive the panel
 * through `showOrHide`, `keyPressed`, the dismiss button, the overlay's `mouseDown` and hand-built
 * drags, then check bounds, visibility and `isPanelShowing`. Moves are instant unless a test turns
 * `animateMoves` on. Work the panel defers, such as Escape or a button click, only shows after
 * `drain()` delivers pending messages.
 */
#include <gtest/gtest.h>

#include "editor_frame/side_panel/PluginSidePanel.h"
#include "tests/support/MessagePump.h"

namespace
{

using Rect = juce::Rectangle<int>;

// Delivers queued message-thread work, so that a deferred close has taken effect before the next
// check.
void drain()
{
    sorvane_test::flushMessages(20);
}

// A bare host component; resizing it moves and resizes the panel, as the resize checks below show.
struct Parent : juce::Component
{
};

class SidePanel : public ::testing::Test
{
protected:
    // The third constructor argument set to true puts the panel on the left; with false it sits on
    // the right edge. Instant moves let every check read the final bounds straight away.
    void SetUp() override
    {
        parent.setSize(1500, 870);
        parent.addToDesktop(0);
        parent.setVisible(true);
        panel = std::make_unique<cmn::PluginSidePanel>("Panel", 250, true);
        panel->animateMoves = false;
        parent.addAndMakeVisible(*panel);
        // Hidden bounds: Rect(-250, 0, 250, 870), one panel width off the left edge.
        panel->setBounds(panel->boundsInParent(parent.getLocalBounds(), false));
    }

    void TearDown() override
    {
        // The panel goes before the drain, so messages it left queued run with no panel present.
        panel.reset();
        drain();
    }

    // A drag that the panel hears as a global mouse listener, from `from` to `to` in the
    // parent's coordinates, then the release.
    void dragAcross(juce::Point<int> from, std::initializer_list<juce::Point<int>> path)
    {
        // Each event is handed straight to the panel. Its mouse-down position is `from` and its
        // position is the path point. The last point of `path` is also the release point, so
        // `path` must not be empty.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto time = juce::Time::getCurrentTime();
        const auto down = from.toFloat();
        for (auto p : path)
        {
            const juce::MouseEvent e(source, p.toFloat(), juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &parent, &parent, time, down, time, 1, false);
            panel->mouseDrag(e);
        }
        const juce::MouseEvent up(source, path.end()[-1].toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &parent,
                                  &parent, time, down, time, 1, false);
        panel->mouseUp(up);
    }

    Parent parent;
    // Members are destroyed in reverse order, so the panel would go before the parent it sits in.
    std::unique_ptr<cmn::PluginSidePanel> panel;
};

// Shown, the panel sits at x = 0; hidden, it sits at x = -width. Its height follows the parent,
// and its width is clipped to a parent narrower than 250. A right panel in a parent 1500 wide is
// shown at 1500 - 250 = 1250 and hidden at 1500.
TEST_F(SidePanel, BoundsShownHiddenAndOnResize)
{
    EXPECT_EQ(panel->getBounds(), Rect(-250, 0, 250, 870));
    panel->showOrHide(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getBounds(), Rect(0, 0, 250, 870));
    parent.setSize(1200, 700);
    EXPECT_EQ(panel->getBounds(), Rect(0, 0, 250, 700));
    parent.setSize(200, 700);
    EXPECT_EQ(panel->getBounds(), Rect(0, 0, 200, 700));
    panel->showOrHide(false);
    EXPECT_EQ(panel->getBounds(), Rect(-250, 0, 250, 700));

    cmn::PluginSidePanel right("Right", 250, false);
    EXPECT_EQ(right.boundsInParent({ 0, 0, 1500, 870 }, true), Rect(1250, 0, 250, 870));
    EXPECT_EQ(right.boundsInParent({ 0, 0, 1500, 870 }, false), Rect(1500, 0, 250, 870));
}

// With no shadow, the label leaves room for the 26-pixel button at the right of the 30-pixel bar.
// A title bar component takes the full bar height, and the content fills the rest: 870 - 60 = 810.
TEST_F(SidePanel, TitleBarAndContentLayout)
{
    panel->setShadowWidth(0);
    panel->setSize(250, 870);
    EXPECT_EQ(panel->getDismissButton()->getBounds(), Rect(222, 2, 26, 26));
    EXPECT_EQ(panel->getTitleLabel().getBounds(), Rect(0, 0, 220, 30));

    juce::Component header, content;
    panel->titleBarHeight = 60;
    panel->setTitleBarComponent(&header, true, false);
    panel->setContent(&content, false);
    EXPECT_EQ(panel->getDismissButton()->getBounds(), Rect(218, 6, 26, 26));
    EXPECT_EQ(header.getBounds(), Rect(0, 0, 250, 60));
    EXPECT_EQ(content.getBounds(), Rect(0, 60, 250, 810));
    panel->setTitleBarComponent(nullptr, true, false);
    panel->setContent(nullptr, false);

    panel->titleBarHeight = 30;
    panel->setShadowWidth(15);
    // The 15-pixel shadow comes out of the label's width: 220 - 15 = 205.
    EXPECT_EQ(panel->getTitleLabel().getBounds(), Rect(0, 0, 205, 30));
}

// For a left panel the shadow strip is on the right edge: its alpha falls from column 236 to
// column 248, while column 100 shows the body colour.
TEST_F(SidePanel, ShadowStripIsDrawnOnTheOuterSide)
{
    panel->setSize(250, 100);
    const auto image = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(100, 80).getARGB(), 0xff17212bu);
    EXPECT_GT(image.getPixelAt(236, 80).getAlpha(), image.getPixelAt(248, 80).getAlpha());
}

// With Shift held, Escape neither closes the panel nor is consumed. Plain Escape returns false, so
// other components also see it, and the close waits for the message queue. The last part leaves a
// close queued and destroys the panel before it runs.
TEST_F(SidePanel, EscapeClosesOnALaterTurnAndIsPassedOn)
{
    panel->showOrHide(true);
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    drain();
    EXPECT_TRUE(panel->isPanelShowing());

    EXPECT_FALSE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(panel->isPanelShowing());
    drain();
    EXPECT_FALSE(panel->isPanelShowing());
    EXPECT_EQ(panel->getX(), -250);

    panel->showOrHide(true);
    panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    panel.reset();
    drain();
}

// The overlay is a sibling in the parent. It has empty bounds while the panel is hidden and covers
// the whole parent while it is shown, below the panel in z-order. A click on it closes the panel
// at once, with no drain.
TEST_F(SidePanel, OverlayCoversTheParentWhileShownAndAClickOnItCloses)
{
    auto* overlay = panel->getDismissComponent();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParentComponent(), &parent);
    EXPECT_EQ(overlay->getBounds(), Rect());

    panel->showOrHide(true);
    EXPECT_EQ(overlay->getBounds(), Rect(0, 0, 1500, 870));
    EXPECT_GT(parent.getIndexOfChildComponent(panel.get()), parent.getIndexOfChildComponent(overlay));

    const auto image = overlay->createComponentSnapshot(overlay->getLocalBounds().withSize(4, 4), false, 1.0f);
    EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), 0x80000000u);

    overlay->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 900.0f, 400.0f }, {}, 0,
                                        0, 0, 0, 0, overlay, overlay, juce::Time(), { 900.0f, 400.0f }, juce::Time(),
                                        1, false));
    EXPECT_FALSE(panel->isPanelShowing());
    EXPECT_EQ(overlay->getBounds(), Rect());

    panel->setDismissOverlayEnabled(false);
    EXPECT_EQ(panel->getDismissComponent(), nullptr);
}

TEST_F(SidePanel, DismissButtonCloses)
{
    panel->showOrHide(true);
    // JUCE's `triggerClick` posts its click asynchronously, hence the drain.
    panel->getDismissButton()->triggerClick();
    drain();
    EXPECT_FALSE(panel->isPanelShowing());
}

// The drag starts at x = 400, outside the panel. Releasing at x = 126 keeps the panel shown and
// releasing at x = 125 hides it, so the line lies at half of 250.
TEST_F(SidePanel, DragFromOutsideIntoThePanelDismissesPastHalfItsWidth)
{
    struct Case
    {
        int releaseX;
        bool staysShown;
    };
    for (const auto& c : { Case { 126, true }, Case { 125, false }, Case { 40, false } })
    {
        SCOPED_TRACE(c.releaseX);
        panel->showOrHide(true);
        dragAcross({ 400, 300 }, { { 300, 300 }, { 240, 300 }, { c.releaseX, 300 } });
        EXPECT_EQ(panel->isPanelShowing(), c.staysShown);
        EXPECT_EQ(panel->getX(), c.staysShown ? 0 : -250);
    }

    // A drag that starts inside the panel never moves it.
    panel->showOrHide(true);
    dragAcross({ 200, 300 }, { { 100, 300 }, { 10, 300 } });
    EXPECT_TRUE(panel->isPanelShowing());
    EXPECT_EQ(panel->getX(), 0);
}

// `onPanelShowHide` fires once an animated move ends, with the new state. After a hide the panel
// is also made invisible. Each wait gives up after 30000 ms.
TEST_F(SidePanel, AnimatedMoveReportsItsEndAndHidesAfterAHide)
{
    panel->animateMoves = true;
    std::vector<bool> reports;
    panel->onPanelShowHide = [&](bool showing) { reports.push_back(showing); };
    panel->showOrHide(true);
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! reports.empty(); }, 30000));
    EXPECT_TRUE(reports.back());
    EXPECT_EQ(panel->getBounds(), Rect(0, 0, 250, 870));

    reports.clear();
    panel->showOrHide(false);
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! reports.empty(); }, 30000));
    EXPECT_FALSE(reports.back());
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
