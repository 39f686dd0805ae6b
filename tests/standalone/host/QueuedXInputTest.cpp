// Input that a library has already taken off the display connection reaches the windows at
// once, not when some other input next makes the connection readable.
#include <gtest/gtest.h>

#include "tests/standalone/host/XTestClick.h"
#include "tests/support/MessagePump.h"

namespace juce
{
// One turn of the message loop (juce_events): handles what its inputs hold, and with true
// returns false at once when they hold nothing, instead of waiting for something to come.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

// Turns the message loop until a turn finds nothing to handle, without waiting for anything
// to come: whatever input the loop can see is handled, however slow the machine, and input
// the loop cannot see stays where it is. Only this thread takes part, so no time is involved.
void handleWhatTheLoopSees()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

struct ClickTarget : juce::Component
{
    int paints = 0, presses = 0;
    void paint(juce::Graphics& g) override
    {
        ++paints;
        g.fillAll(juce::Colours::darkgrey);
    }
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
};

// A window on screen, shown and at rest, for the test's click. The click is made while this
// thread, the message thread, runs no loop; what the test does next reads it off the socket.
class QueuedXInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target.setBounds(100, 100, 200, 150);
        target.addToDesktop(0);
        target.setVisible(true);
        ASSERT_TRUE(sorvane_test::pumpUntil([&] { return target.paints > 0; }));
        sorvane_test::flushMessages(100);
    }

    juce::Point<int> clickTheTarget()
    {
        const auto centre = target.getScreenBounds().getCentre();
        EXPECT_TRUE(sorvane_test::clickThroughXTest(centre.x, centre.y)) << "no XTEST on this display";
        return centre;
    }

    ClickTarget target;
};

// Asking for the pointer's position is a round trip on the program's own connection: the press
// and release, sent before the reply, go into Xlib's queue and leave the socket with nothing to
// read, as when a timer asks for the pointer while the user clicks.
TEST_F(QueuedXInput, AClickReadAheadOfAPointerQueryIsDeliveredWithoutFurtherInput)
{
    const auto centre = clickTheTarget();
    EXPECT_EQ(juce::Desktop::getMousePosition(), centre);
    ASSERT_EQ(target.presses, 0);

    handleWhatTheLoopSees();
    EXPECT_EQ(target.presses, 1) << "the click stayed in Xlib's queue";
}

// A round trip made through XCB on the same connection, as the GL driver's buffer swap makes
// one, reads the press and release into XCB's queue: neither the socket nor Xlib's queue shows
// them. The loop finds them at once; otherwise they wait until a round trip of the program's own
// happens to move them into Xlib's queue.
TEST_F(QueuedXInput, AClickReadAheadByAnXcbRoundTripIsDeliveredWithoutFurtherInput)
{
    clickTheTarget();
    ASSERT_TRUE(sorvane_test::roundTripThroughXcb());
    const auto waiting = sorvane_test::lookAtWaitingXInput();
    ASSERT_FALSE(waiting.socketReadable) << "the round trip left input on the socket";
    ASSERT_EQ(waiting.inXlibQueue, 0) << "the round trip put input into Xlib's queue";
    ASSERT_EQ(target.presses, 0);

    handleWhatTheLoopSees();
    EXPECT_EQ(target.presses, 1) << "the click stayed in XCB's queue";
}

} // namespace
