#include "editor_frame/editor/UpdateCommand.h"
#include "tests/standalone/update/LoopbackHttpServer.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using cmn::UpdateCommand;
using sorvane_test::LoopbackHttpServer;

juce::String unreachableAddress()
{
    LoopbackHttpServer gone;
    return gone.address("/");
}

TEST(UpdateCommandProbe, StopsAtTheFirstSiteThatAnswers)
{
    LoopbackHttpServer server;
    server.respond(404, "any answer will do");
    const auto live = server.address("/");
    const auto dead = unreachableAddress();

    const struct
    {
        const char* what;
        juce::StringArray sites;
        bool cancelledBefore;
        bool answered;
        int requests;
    } cases[] = {
        { "second site answers", { dead, live, live }, false, true, 1 },
        { "no site answers", { dead, dead }, false, false, 0 },
        { "cancelled", { live }, true, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto requestsBefore = server.requests().size();
        cmn::RequestCanceller canceller;
        if (c.cancelledBefore)
            canceller.cancel();
        EXPECT_EQ(UpdateCommand::probeSites(c.sites, canceller), c.answered);
        EXPECT_EQ(server.requests().size() - requestsBefore, c.requests);
    }
}

TEST(UpdateCommandProbe, GoingAwayStopsTheProbesRequestAndEndsItsThread)
{
    LoopbackHttpServer server;
    server.stall();

    auto command = std::make_unique<UpdateCommand>();
    command->setProbeSites({ server.address("/"), server.address("/") });
    command->startCheck = [] {};
    juce::StringArray messages;
    command->showMessage = [&messages](const juce::String& text) { messages.add(text); };
    std::atomic<bool> probeReturned { false };
    command->probe = [builtIn = command->probe, &probeReturned] {
        const bool answered = builtIn();
        probeReturned = true;
        return answered;
    };

    command->run();
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return server.requests().size() == 1; }, 30000));
    command.reset();

    // The stalled site would hold the probe for seconds, and the next site after it.
    EXPECT_TRUE(probeReturned) << "the probe's thread outlived its command";
    sorvane_test::flushMessages();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
