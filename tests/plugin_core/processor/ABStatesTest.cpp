// A/B comparison: the switch and copy actions on the processor's undo manager and the "ABSC"
// broadcast.

#include <gtest/gtest.h>

#include "tests/plugin_core/processor/TestProcessor.h"
#include "tests/support/MessagePump.h"

namespace
{

using test::TestProcessor;
using Switch = cmn::PluginProcessor::SwitchABStatesAction;
using Copy = cmn::PluginProcessor::CopyABStatesAction;

struct MessageCounter : juce::ActionListener
{
    juce::StringArray messages;
    void actionListenerCallback(const juce::String& message) override { messages.add(message); }
};

class ABStates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Subscribed before anything changes, so every broadcast is counted.
        p.addActionListener(&listener);
        // Runs the update left pending by construction, so the changes below are handled in
        // updates of their own.
        p.handleUpdateNowIfNeeded();
        // B holds a state of its own.
        p.stateB.setAttribute("threshold", p.parameters.getParameter("threshold")->convertTo0to1(-40.0f));
        p.stateB.setAttribute("uid", "{preset-b}");
        // A is live with a changed threshold and its own preset.
        p.setPlain("threshold", -6.0f);
        p.currentPresetUid = "{preset-a}";
        // Records A's threshold change before any action runs.
        p.handleUpdateNowIfNeeded();
    }

    void TearDown() override { p.removeActionListener(&listener); }

    // Each action gets its own transaction so one undo reverts exactly one press; the update
    // afterwards dispatches the parameter changes the action made.
    void press(juce::UndoableAction* action, const char* transaction)
    {
        p.undoManager.beginNewTransaction(transaction);
        p.undoManager.perform(action);
        p.handleUpdateNowIfNeeded();
    }

    // Broadcasts arrive asynchronously, so this pumps until at least count messages have come in.
    bool broadcasts(int count)
    {
        return test::pumpUntil([&] { return listener.messages.size() >= count; });
    }

    TestProcessor p;
    MessageCounter listener;
};

TEST_F(ABStates, SwitchUndoRedo)
{
    press(new Switch(p), "b_state");

    EXPECT_TRUE(p.bState);
    EXPECT_FLOAT_EQ(p.getPlain("threshold"), -40.0f);
    EXPECT_EQ(p.currentPresetUid, "{preset-b}");
    // A keeps the snapshot of the parameters as they were on A.
    EXPECT_EQ(p.stateA.getTagName(), "ab_state");
    EXPECT_NEAR(p.stateA.getDoubleAttribute("threshold"), p.parameters.getParameter("threshold")->convertTo0to1(-6.0f), 1e-7);
    EXPECT_EQ(p.stateA.getStringAttribute("uid"), "{preset-a}");
    ASSERT_TRUE(broadcasts(1));
    EXPECT_EQ(listener.messages, juce::StringArray("ABSC"));

    // Changes while B is current go to B.
    p.setPlain("threshold", -41.0f);
    p.handleUpdateNowIfNeeded();
    EXPECT_NEAR(p.stateB.getDoubleAttribute("threshold"), p.parameters.getParameter("threshold")->convertTo0to1(-41.0f), 1e-7);

    // Undo restores A's parameters and uid and broadcasts a second time.
    ASSERT_TRUE(p.undoManager.undo());
    p.handleUpdateNowIfNeeded();
    EXPECT_FALSE(p.bState);
    EXPECT_FLOAT_EQ(p.getPlain("threshold"), -6.0f);
    EXPECT_EQ(p.currentPresetUid, "{preset-a}");
    ASSERT_TRUE(broadcasts(2));
    EXPECT_EQ(listener.messages[1], "ABSC");

    ASSERT_TRUE(p.undoManager.redo());
    p.handleUpdateNowIfNeeded();
    EXPECT_TRUE(p.bState);
    EXPECT_FLOAT_EQ(p.getPlain("threshold"), -40.0f);
    ASSERT_TRUE(broadcasts(3));
}

TEST_F(ABStates, SwitchBackAndForthKeepsEachSide)
{
    press(new Switch(p), "b_state");
    // B is changed to -50 so the later switch back to B shows whether B kept its own value.
    p.setPlain("threshold", -50.0f);
    p.handleUpdateNowIfNeeded();

    press(new Switch(p), "a_state");
    EXPECT_FALSE(p.bState);
    EXPECT_FLOAT_EQ(p.getPlain("threshold"), -6.0f);

    press(new Switch(p), "b_state");
    EXPECT_FLOAT_EQ(p.getPlain("threshold"), -50.0f);
    EXPECT_EQ(p.currentPresetUid, "{preset-b}");
}

TEST_F(ABStates, CopyOverwritesTheOtherStateAndUndoRestoresIt)
{
    // A copy of B taken before the action, for comparison after undo.
    const juce::XmlElement oldB(p.stateB);
    const auto liveBefore = p.getPlain("threshold");
    // A's element is refreshed from the live parameters when the copy is made.
    p.stateA.setAttribute("threshold", 0.0);

    // The copy changes no live parameter and leaves A current.
    press(new Copy(p), "sync_state");
    EXPECT_TRUE(p.stateB.isEquivalentTo(&p.stateA, false));
    EXPECT_NEAR(p.stateB.getDoubleAttribute("threshold"), p.parameters.getParameter("threshold")->getValue(), 1e-7);
    EXPECT_EQ(p.stateB.getStringAttribute("uid"), "{preset-a}");
    EXPECT_FALSE(p.bState);
    EXPECT_FLOAT_EQ(p.getPlain("threshold"), liveBefore);

    ASSERT_TRUE(p.undoManager.undo());
    EXPECT_TRUE(p.stateB.isEquivalentTo(&oldB, false));
    EXPECT_FLOAT_EQ(p.getPlain("threshold"), liveBefore);

    ASSERT_TRUE(p.undoManager.redo());
    EXPECT_TRUE(p.stateB.isEquivalentTo(&p.stateA, false));

    // The copy sends nothing.
    sorvane_test::flushMessages(20);
    EXPECT_TRUE(listener.messages.isEmpty());
}

// 40 alternating switches are performed; at least 30 of them must still be undoable.
TEST_F(ABStates, UndoKeepsAtLeastThirtyTransactions)
{
    for (int i = 0; i < 40; ++i)
        press(new Switch(p), i % 2 == 0 ? "b_state" : "a_state");

    int undone = 0;
    while (p.undoManager.undo())
        ++undone;
    EXPECT_GE(undone, 30);
}

} // namespace
