#include "tests/support/ClosedLoopbackPort.h"

#include <gtest/gtest.h>

namespace
{
// The tests that need a server that cannot be reached count on its port staying shut while they
// use it, although other test programs start servers of their own at the same time.
TEST(ClosedLoopbackPort, NothingAnswersThereAndNoOtherSocketCanTakeThePortWhileItIsHeld)
{
    const sorvane_test::ClosedLoopbackPort closed;
    const int port = closed.getPort();
    ASSERT_GT(port, 0);
    EXPECT_EQ(closed.address("/x"), "http://127.0.0.1:" + juce::String(port) + "/x");

    // Listeners ask for SO_REUSEADDR, which would let them share a port that a socket is only
    // bound to, had that socket asked for it too.
    juce::StreamingSocket onLoopback, onEveryAddress;
    EXPECT_FALSE(onLoopback.createListener(port, "127.0.0.1")) << "a server could start answering on the port";
    EXPECT_FALSE(onEveryAddress.createListener(port)) << "a server on every address could take the port";

    juce::StreamingSocket client;
    EXPECT_FALSE(client.connect("127.0.0.1", port, 5000)) << "something answered on the port";
}
} // namespace
