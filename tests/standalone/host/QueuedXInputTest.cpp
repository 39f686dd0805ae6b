// Input that Xlib has already taken off the display connection reaches the windows at once,
// not when some other input next makes the connection readable.
#include <gtest/gtest.h>

#include "tests/standalone/host/XTestClick.h"
#include "tests/support/MessagePump.h"

namespace
{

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

TEST(QueuedXInput, AClickReadAheadOfAPointerQueryIsDeliveredWithoutFurtherInput)
{
    ClickTarget target;
    target.setBounds(100, 100, 200, 150);
    target.addToDesktop(0);
    target.setVisible(true);
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return target.paints > 0; }));
    sorvane_test::flushMessages(100);

    // The click is made while this thread, the message thread, runs no loop. Asking for the
    // pointer's position is a round trip on the program's own connection: the press and
    // release, sent before the reply, go into Xlib's queue and leave the socket with nothing
    // to read, as when a timer asks for the pointer while the user clicks.
    const auto centre = target.getScreenBounds().getCentre();
    ASSERT_TRUE(sorvane_test::clickThroughXTest(centre.x, centre.y)) << "no XTEST on this display";
    EXPECT_EQ(juce::Desktop::getMousePosition(), centre);
    ASSERT_EQ(target.presses, 0);

    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return target.presses == 1; }, 3000))
        << "the click stayed in Xlib's queue";
}

} // namespace
