#include "standalone/update/RequestCanceller.h"
#include "tests/support/HangingNameLookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace
{
// A request whose host name no name server answers: stopping it makes the network library wait
// for the lookup. The caller of cancel() must not wait with it, and the threads the request and
// its stop run on are still running, as the wait for them says, until the lookup ends. The
// lookup here outlasts every wait of the test: it ends when the test lets it go.
TEST(RequestCanceller, CancellingNeverWaitsOnAHangingLookupAndTheRequestsThreadsAreWaitedFor)
{
    ASSERT_TRUE(cmn::LetGoThreads::waitUntilNoneRuns(30000));

    constexpr const char* host = "request.hanging.invalid";
    std::optional<sorvane_test::HangingNameLookup> lookup { std::in_place, host, sorvane_test::HangingNameLookup::outlastsTheTestMs };
    const auto canceller = std::make_shared<cmn::RequestCanceller>();

    cmn::LetGoThreads::start([canceller, url = juce::URL(juce::String("http://") + host + "/")] {
        juce::WebInputStream stream(url, false);
        stream.withConnectionTimeout(30000);
        if (canceller->attach(stream))
        {
            stream.connect(nullptr);
            canceller->detach(stream);
        }
    });
    ASSERT_TRUE(lookup->waitForLookup(30000)) << "the request looked up no host name";

    EXPECT_EQ(cmn::LetGoThreads::numberRunning(), 1) << "the request's own thread";
    auto cancel = std::async(std::launch::async, [canceller] { canceller->cancel(); });
    ASSERT_EQ(cancel.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "cancel() waited on the lookup";
    EXPECT_TRUE(canceller->isCancelled());

    EXPECT_EQ(lookup->waiting(), 1) << "the lookup did not hang all the while";
    // The stop waits for the lookup on a thread of its own, which is one of those waited for.
    EXPECT_EQ(cmn::LetGoThreads::numberRunning(), 2) << "the stop's thread is not among the threads waited for";
    EXPECT_FALSE(cmn::LetGoThreads::waitUntilNoneRuns(200)) << "the request's thread counted as ended while its lookup hangs";

    lookup.reset();
    EXPECT_TRUE(cmn::LetGoThreads::waitUntilNoneRuns(30000));
    cancel.wait();
}
} // namespace
