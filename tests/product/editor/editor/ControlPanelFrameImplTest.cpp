/*
 * Tests the editor's control-panel frame: its four plot toggles with their mask bits and
 * per-toggle colours, how clicks become the plot mask held by both the processor and the main
 * panel's plot panel, the frame's layout expanded and collapsed, and the knee toggle's link to
 * easy mode. Each test builds the processor and editor through EditorFixture and reaches the frame
 * by a cast from the editor. Where a change goes through the message loop, the test drains
 * messages before checking.
 */
#include "tests/product/editor/editor/EditorFixture.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace editor_test
{
namespace
{

using Rect = juce::Rectangle<int>;

TEST_F(EditorFixture, PlotTogglesCarryTheirTextBitAndColours)
{
    openEditor();
    struct Row
    {
        const char* text;
        int bit;
        juce::uint32 colour, down, over;
    };
    // Each toggle owns one bit, so 1, 2, 4 and 8 combine into a mask without overlap; the three
    // colours per row are the base, pressed and hover shades used while the toggle is on.
    const Row rows[] = {
        { "Input", 1, 0x803e82a6, 0x802c5c76, 0x8075a5bf },
        { "Output", 2, 0x80ffcc02, 0x80b69101, 0x80ffda4a },
        { "Gain Reduce", 4, 0x80f75555, 0x80b03c3c, 0x80f98585 },
        { "Knee", 8, 0x80008080, 0x80005b5b, 0x8048a4a4 },
    };
    auto& f = frame();
    ASSERT_EQ(f.buttons.size(), 4);
    const auto& shared = *cmn::PluginLookAndFeel::getInstance();
    int widest = 0;
    for (int i = 0; i < 4; ++i)
    {
        auto* b = f.buttons[i];
        const auto& row = rows[i];
        SCOPED_TRACE(row.text);
        EXPECT_EQ(b->getButtonText(), row.text);
        EXPECT_EQ(b->bit, row.bit);
        EXPECT_EQ(b->colour, juce::Colour(row.colour));
        EXPECT_FALSE(b->isOpaque());
        // Each toggle carries its own look-and-feel object, so its colours can follow its state
        // without affecting the other three.
        EXPECT_EQ(&b->getLookAndFeel(), b->lookAndFeel.get());
        auto& laf = *b->lookAndFeel;
        EXPECT_EQ(laf.getButtonTextColour(), juce::Colour(0xa6fcfcfc));

        // The colours follow the toggle state even with no notification sent: on gives the row's
        // colours, off gives the same dark set for every toggle.
        b->setToggleState(true, juce::dontSendNotification);
        EXPECT_EQ(laf.getButtonColour(), juce::Colour(row.colour));
        EXPECT_EQ(laf.getButtonDownColour(), juce::Colour(row.down));
        EXPECT_EQ(laf.getButtonOverColour(), juce::Colour(row.over));
        b->setToggleState(false, juce::dontSendNotification);
        EXPECT_EQ(laf.getButtonColour(), juce::Colour(0xff1d2a39));
        EXPECT_EQ(laf.getButtonOverColour(), juce::Colour(0xff233446));
        EXPECT_EQ(laf.getButtonDownColour(), juce::Colour(0xff192532));

        // A toggle's width is its bold text width rounded up plus 20, and the frame must use the
        // widest one for all four.
        widest = juce::jmax(widest, (int) std::ceil(shared.boldFont.getStringWidthFloat(row.text)) + 20);
    }
    EXPECT_EQ(f.buttonWidth, widest);
    // The collapsed width is never below 120; for example a widest toggle of 90 gives max(120,
    // 110) = 120.
    EXPECT_EQ(f.getCollapsedWidth(), juce::jmax(120, 20 + widest));
    EXPECT_EQ(f.getCollapsedHeight(), 140);
}

TEST_F(EditorFixture, ToggleClicksPassTheMaskToTheMainPanel)
{
    // Mask 7 means Input, Output and Gain Reduce start on and Knee off, which the toggle states
    // must mirror.
    processor->showPlots = 7;
    openEditor();
    auto& f = frame();
    for (auto* b : f.buttons)
        EXPECT_EQ(b->getToggleState(), (b->bit & 7) != 0) << b->getButtonText();

    struct Step
    {
        int bit;
        int mask;
    };
    // Input off with Output and Gain Reduce on gives 6; then everything off gives 0; Knee on 8.
    for (auto step : { Step { 1, 6 }, Step { 2, 4 }, Step { 4, 0 }, Step { 8, 8 } })
    {
        // Each click flips one bit of the current mask: 7 without 1 is 6, without 2 is 4, without
        // 4 is 0, and 0 with 8 is 8; after draining, the processor and the plot panel must both
        // hold it.
        f.findToggle(step.bit)->triggerClick();
        drainMessages();
        EXPECT_EQ(processor->showPlots, step.mask);
        EXPECT_EQ(mainPanel().plotPanel->showPlots.load(), step.mask);
    }

    // A toggle of a deleted main panel only flips.
    editor->setMainPanel(nullptr);
    f.findToggle(1)->triggerClick();
    drainMessages();
    EXPECT_TRUE(f.findToggle(1)->getToggleState());
    EXPECT_EQ(processor->showPlots, 8);
}

TEST_F(EditorFixture, FrameGeometryExpandedAndCollapsed)
{
    processor->controlPanelCollapsed = false;
    auto& e = openEditor();
    auto& f = frame();
    const int bw = f.buttonWidth;

    // Expanded: one joined row centred in the header.
    const int contentW = f.getWidth() - 4;
    // The row of four equal toggles is centred in the frame width less 4; for example content 500
    // and toggles 100 wide put the row at x 50.
    const int rowX = (contentW - 4 * bw) / 2;
    // The two ends join only on their inner side and the middle two on both, so the row draws as
    // one strip.
    const int expectedEdges[] = { juce::Button::ConnectedOnRight,
                                  juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                                  juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                                  juce::Button::ConnectedOnLeft };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(f.buttons[i]->getBounds(), Rect(rowX + i * bw, 0, bw, 20)) << i;
        EXPECT_EQ(f.buttons[i]->getConnectedEdgeFlags(), expectedEdges[i]) << i;
    }

    // Collapsed: a joined column 40 px below the top, centred across the box. The box is as wide
    // as the collapse button's longer text ("Collapse") with the 80 px of header beside it: at
    // the bold font that is more than the toggle column's 120 px and the 4 px shadow.
    f.setCollapsed(true);
    const auto& bold = cmn::PluginLookAndFeel::getInstance()->boldFont;
    const int collapseText = (int) std::ceil(bold.getStringWidthFloat("Collapse"));
    ASSERT_GT(collapseText, (int) std::ceil(bold.getStringWidthFloat("Expand")));
    ASSERT_GT(collapseText + 80, 120 + 4);
    ASSERT_GT(collapseText + 80, bw + 20 + 4);
    // Collapsed, the width comes from the longer collapse text plus 80, asserted above to exceed
    // both 124 and a toggle plus 24.
    EXPECT_EQ(f.getWidth(), collapseText + 80);
    EXPECT_EQ(f.getHeight(), 140 + 24);
    // The column is centred in the same 4 px narrower width, with each toggle 25 px high from 40
    // px down.
    const int colX = (f.getWidth() - 4 - bw) / 2;
    const int columnEdges[] = { juce::Button::ConnectedOnBottom,
                                juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom,
                                juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom,
                                juce::Button::ConnectedOnTop };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(f.buttons[i]->getBounds(), Rect(colX, 40 + i * 25, bw, 25)) << i;
        EXPECT_EQ(f.buttons[i]->getConnectedEdgeFlags(), columnEdges[i]) << i;
    }
    // Collapsing the frame also hides the knob panel.
    EXPECT_FALSE(e.getControlPanel()->isVisible());

    // The collapsed frame shows the toggles, not the logo: the body below them stays plain.
    const auto shot = f.createComponentSnapshot(f.getLocalBounds(), true, 1.0f);
    const auto body = juce::Colour(cmn::PluginLookAndFeel::getInstance()->frameColour);
    // The first sample is 10 px below the last toggle (40 + 4 × 25 = 140), the second near the
    // left edge at mid height.
    EXPECT_EQ(shot.getPixelAt(f.getWidth() / 2, 40 + 4 * 25 + 10), body);
    EXPECT_EQ(shot.getPixelAt(5, f.getHeight() / 2), body);
}

TEST_F(EditorFixture, KneeToggleOfAnEditorOpenedInEasyModeIsDisabled)
{
    // easy_power is set before the editor opens, so the knee toggle's disabled state must come
    // from construction, not from a later change.
    setPlain("easy_power", 1.0f);
    drainMessages();
    openEditor();
    auto* knee = frame().findToggle(8);
    ASSERT_NE(knee, nullptr);
    EXPECT_FALSE(knee->isEnabled());
    EXPECT_TRUE(knee->getToggleState());
    for (int bit : { 1, 2, 4 })
        EXPECT_TRUE(frame().findToggle(bit)->isEnabled());

    // Leaving easy mode after opening must enable the knee toggle again, so the frame also follows
    // later changes.
    setPlain("easy_power", 0.0f);
    drainMessages();
    EXPECT_TRUE(knee->isEnabled());
}

} // namespace
} // namespace editor_test
