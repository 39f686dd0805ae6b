#include "editor_frame/editor/UpdateCommand.h"
#include "tests/standalone/update/LoopbackHttpServer.h"
#include "tests/support/ClosedLoopbackPort.h"
#include "tests/support/HangingNameLookup.h"
#include "tests/support/MessagePump.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace
{
using cmn::UpdateCommand;
using sorvane_test::LoopbackHttpServer;

class UpdateCommandProbe : public ::testing::Test
{
protected:
    // A probe left behind ends before the test does: ending the program under it would pull
    // the network library's state from under it.
    void TearDown() override { EXPECT_TRUE(cmn::LetGoThreads::waitUntilNoneRuns(30000)); }
};

TEST_F(UpdateCommandProbe, StopsAtTheFirstSiteThatAnswers)
{
    LoopbackHttpServer server;
    server.respond(404, "any answer will do");
    const auto live = server.address("/");
    const sorvane_test::ClosedLoopbackPort closed;
    const auto dead = closed.address("/");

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

TEST_F(UpdateCommandProbe, GoingAwayStopsTheProbesRequestAndEndsItsThread)
{
    // The site sends the probe elsewhere, and the probe, which follows, waits for the end of
    // the redirection's body, which keeps coming: no time-out of the request ends that wait,
    // only a stop does.
    LoopbackHttpServer server;
    server.answerWithoutEnd(302, "Location: /elsewhere\r\n");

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

    // The command waits for the probe a bounded time only, which a busy machine may outlast;
    // the probe still ends soon after, as nothing but the stop could end its request.
    EXPECT_TRUE(waitUntil([&] { return probeReturned.load(); }, 30000)) << "the probe's request was not stopped";
    sorvane_test::flushMessages();
    EXPECT_EQ(server.requests().size(), 1) << "the stopped probe went on to the next site";
    EXPECT_TRUE(messages.isEmpty());
}

// With a name server that never answers, a lookup takes many seconds, and a request still
// looking up its host cannot be let go of before the lookup ends. The command still goes
// within its stop bound, leaving the probe behind, and the probe reports nothing.
TEST_F(UpdateCommandProbe, GoesWithinItsStopBoundWhileTheSitesNameLookupHangs)
{
    sorvane_test::HangingNameLookup lookup("probe.hanging.invalid", sorvane_test::HangingNameLookup::outlastsTheTestMs);

    auto command = std::make_unique<UpdateCommand>();
    command->setProbeSites({ "http://probe.hanging.invalid/" });
    bool checkStarted = false;
    command->startCheck = [&checkStarted] { checkStarted = true; };
    juce::StringArray messages;
    command->showMessage = [&messages](const juce::String& text) { messages.add(text); };

    command->run();
    ASSERT_TRUE(lookup.waitForLookup(30000)) << "the probe looked up no host name";

    const auto start = std::chrono::steady_clock::now();
    command.reset();
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

    // Its own bound and a busy machine's delays come to seconds; the lookup holds on for minutes.
    EXPECT_LT(tookMs.count(), 30000);
    EXPECT_EQ(lookup.waiting(), 1) << "the command waited until the lookup ended";
    sorvane_test::flushMessages();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(checkStarted);
}

} // namespace
