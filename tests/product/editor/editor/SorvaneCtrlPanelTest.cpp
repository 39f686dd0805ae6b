/*
 * Tests the knob panel: where each control and lamp sits, which controls each mix of bypass and
 * easy mode enables, how parameter changes from another thread fold into one update on the message
 * thread, where the seasonal artwork draws, and that a right click opens no menu. Most tests use
 * the panel of the editor opened through EditorFixture; the artwork test builds its own panels,
 * each with a fixed clock.
 */
#include "tests/product/editor/editor/EditorFixture.h"

#include "controls/knob/ParamRotaryKnob.h"
#include "controls/strip/ParamControlStatic.h"
#include "controls/switch/ParamSwitch.h"

namespace editor_test
{
namespace
{

using Rect = juce::Rectangle<int>;

TEST_F(EditorFixture, KnobPanelPlacesItsControlsAndLamps)
{
    openEditor();
    auto& p = ctrlPanel();
    EXPECT_EQ(p.getWidth(), 834);
    EXPECT_EQ(p.getHeight(), 212);

    struct Row
    {
        const char* id;
        Rect bounds;
    };
    // Bounds are in the panel's own coordinates at its fixed 834 by 212 size, and the rows follow
    // the processor's parameter order, which the owned control list must match index by index.
    const Row rows[] = {
        { "easy_power", { 652, 63, 39, 47 } }, { "easy_sens", { 698, 94, 61, 96 } },
        { "easy_vocal", { 781, 111, 25, 44 } }, { "threshold", { 59, 80, 74, 98 } },
        { "ratio", { 153, 80, 74, 98 } },       { "attack", { 247, 80, 74, 98 } },
        { "release", { 342, 80, 74, 98 } },     { "knee", { 435, 80, 74, 98 } },
        { "make_up", { 535, 80, 74, 98 } },     { "auto_makeup", { 598, 58, 28, 36 } },
    };
    int index = 0;
    for (const auto& row : rows)
    {
        auto* control = p.findControl(row.id);
        ASSERT_NE(control, nullptr) << row.id;
        EXPECT_EQ(control->getBounds(), row.bounds) << row.id;
        EXPECT_TRUE(control->hasStripImage()) << row.id;
        // The owned list follows the processor's parameter order.
        EXPECT_EQ(p.getControls()[index++], control) << row.id;
    }
    // The two lamps come after the ten parameter controls, at indexes 10 and 11.
    EXPECT_EQ(p.modeLamp->getBounds(), Rect(570, 18, 28, 43));
    EXPECT_EQ(p.easyLamp->getBounds(), Rect(786, 60, 32, 30));
    EXPECT_EQ(p.getControls()[10], p.modeLamp);
    EXPECT_EQ(p.getControls()[11], p.easyLamp);
    EXPECT_EQ(p.modeLamp->getNumFrames(), 3);
    EXPECT_EQ(p.easyLamp->getNumFrames(), 2);

    EXPECT_EQ(p.makeUpKnob, p.findControl("make_up"));
    EXPECT_EQ(p.normalControls.size(), 7);
    EXPECT_EQ(p.easyControls.size(), 1);
    auto* knob = dynamic_cast<cmn::ParamRotaryKnob*>(p.findControl("threshold"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->textColour, juce::Colour(0xff81b1ff));
    EXPECT_EQ(knob->textHeight, 14.0f);
    EXPECT_NE(dynamic_cast<cmn::ParamSwitch*>(p.findControl("easy_vocal")), nullptr);
    EXPECT_EQ(dynamic_cast<cmn::ParamSwitch*>(p.findControl("auto_makeup"))->getTooltip(), "Auto MakeUp");
    // These parameters get no control on this panel, so lookups for them must return null.
    for (auto* id : { "knee_depth", "dry_wet", "bypass", "in_level", "sc_level" })
        EXPECT_EQ(p.findControl(id), nullptr) << id;
}

TEST_F(EditorFixture, BypassAndEasyModeDecideLampsAndEnabledControls)
{
    openEditor();
    auto& p = ctrlPanel();
    struct Case
    {
        float bypass, easy;
        int modeFrame, easyFrame;
        bool normalEnabled, sensEnabled;
    };
    // With bypass on, the mode lamp shows frame 0 and both groups are off whatever easy is. With
    // bypass off, easy picks frame 2, lights the easy lamp and enables easy_sens in place of the
    // normal controls; bypass 0 and easy 0 give frame 1 with the normal controls on.
    const Case cases[] = {
        { 1.0f, 0.0f, 0, 0, false, false },
        { 1.0f, 1.0f, 0, 0, false, false },
        { 0.0f, 0.0f, 1, 0, true, false },
        { 0.0f, 1.0f, 2, 1, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String("bypass ") + juce::String(c.bypass) + " easy " + juce::String(c.easy));
        setPlain("bypass", c.bypass);
        setPlain("easy_power", c.easy);
        drainMessages();
        EXPECT_EQ(p.modeLamp->frameIndex, c.modeFrame);
        EXPECT_EQ(p.easyLamp->frameIndex, c.easyFrame);
        for (auto* id : { "threshold", "ratio", "attack", "release", "knee", "make_up", "auto_makeup" })
            EXPECT_EQ(p.findControl(id)->isEnabled(), c.normalEnabled) << id;
        EXPECT_EQ(p.findControl("easy_sens")->isEnabled(), c.sensEnabled);
        // easy_power and easy_vocal stay enabled in every case.
        EXPECT_TRUE(p.findControl("easy_power")->isEnabled());
        EXPECT_TRUE(p.findControl("easy_vocal")->isEnabled());
    }
}

TEST_F(EditorFixture, QuickChangesFromAnotherThreadGiveOneUpdateWithTheLastValues)
{
    openEditor();
    auto& p = ctrlPanel();
    // Frame 1 is the bypass-off, easy-off state from the table in the previous test.
    ASSERT_EQ(p.modeLamp->frameIndex, 1);

    // The worker writes bypass three times; the panel must only note the change, leaving its
    // components untouched off the message thread.
    std::thread automation([this] {
        for (float v : { 1.0f, 0.0f, 1.0f })
            sorvane_test::setPlainParameter(*processor, "bypass", v);
    });
    automation.join();

    // Nothing changed on the other thread; one pending update carries the last value.
    EXPECT_EQ(p.modeLamp->frameIndex, 1);
    // The dirty flag is atomic because the worker sets it and the message thread clears it.
    EXPECT_TRUE(p.statesDirty.load());
    EXPECT_TRUE(p.isUpdatePending());
    // Running the pending update by hand, before any message loop turn, shows it applies only the
    // last value, bypass 1: frame 0 and disabled normal controls.
    p.handleUpdateNowIfNeeded();
    EXPECT_FALSE(p.isUpdatePending());
    EXPECT_FALSE(p.statesDirty.load());
    EXPECT_EQ(p.modeLamp->frameIndex, 0);
    EXPECT_FALSE(p.findControl("threshold")->isEnabled());
}

TEST_F(EditorFixture, SeasonalArtworkSitsInTheTopRightCorner)
{
    openEditor();
    // Each clock always returns noon on a given day, so the artwork choice of a panel built with
    // it is fixed.
    const auto at = [](int month, int day) { return [=] { return juce::Time(2026, month, day, 12, 0, 0, 0, true); }; };
    struct Case
    {
        std::function<juce::Time()> clock;
        bool artwork;
    };
    const Case cases[] = { { at(11, 24), true }, { at(9, 25), true }, { at(11, 20), false }, { at(5, 1), false } };
    // A panel on a day without artwork is the reference image every case is compared with.
    SorvaneCtrlPanel plain(*editor, at(5, 1));
    const auto plainShot = plain.createComponentSnapshot(plain.getLocalBounds(), true, 1.0f);
    for (const auto& c : cases)
    {
        // The clock goes to the constructor and the overlay is checked straight after, so the
        // choice is made when the panel is built.
        SorvaneCtrlPanel panel(*editor, c.clock);
        EXPECT_EQ(panel.getSeasonalOverlay() != nullptr, c.artwork);
        EXPECT_EQ(panel.seasonalArtworkArea(), juce::Rectangle<float>(792.0f, 2.0f, 40.0f, 40.0f));
        const auto shot = panel.createComponentSnapshot(panel.getLocalBounds(), true, 1.0f);
        int changedInside = 0, changedOutside = 0;
        // Every second pixel in each direction is compared with the reference; any change must lie
        // in the 40 px square at (792, 2), and with artwork at least one must.
        for (int y = 0; y < shot.getHeight(); y += 2)
            for (int x = 0; x < shot.getWidth(); x += 2)
                if (shot.getPixelAt(x, y) != plainShot.getPixelAt(x, y))
                    ++(Rect(792, 2, 40, 40).contains(x, y) ? changedInside : changedOutside);
        EXPECT_EQ(changedInside > 0, c.artwork);
        EXPECT_EQ(changedOutside, 0);
    }
}

TEST_F(EditorFixture, KnobPanelHasNoContextMenu)
{
    openEditor(true);
    auto& p = ctrlPanel();
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // A right-button event at (5, 5), built by hand and passed straight to mouseDown and mouseUp
    // rather than through the window.
    juce::MouseEvent rightClick(source, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier, 0, 0, 0, 0, 0, &p, &p,
                                now, { 5.0f, 5.0f }, now, 1, false);
    p.mouseDown(rightClick);
    p.mouseUp(rightClick);
    drainMessages();
    // Checked after draining, so a menu opened asynchronously would also show up as a modal
    // component.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

} // namespace
} // namespace editor_test
