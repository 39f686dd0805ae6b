#include "standalone/update/PluginLatestVersionChecker.h"
#include "standalone/update/RequestCanceller.h"
#include "tests/standalone/update/LoopbackHttpServer.h"
#include "tests/support/ClosedLoopbackPort.h"
#include "tests/support/HangingNameLookup.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace
{
using cmn::PluginLatestVersionChecker;
using sorvane_test::LoopbackHttpServer;

struct RecordingListener : PluginLatestVersionChecker::Listener
{
    void versionCheckFinished(PluginLatestVersionChecker* checker) override
    {
        ++calls;
        last = checker;
    }
    int calls = 0;
    PluginLatestVersionChecker* last = nullptr;
};

// Collects what is logged while it lives.
struct RecordingLogger : juce::Logger
{
    RecordingLogger() : previous(juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger(this); }
    ~RecordingLogger() override { juce::Logger::setCurrentLogger(previous); }
    void logMessage(const juce::String& message) override { lines.add(message); }

    juce::Logger* previous;
    juce::StringArray lines;
};

// A version document with one entry.
juce::String document(const juce::String& entry, const juce::String& version, const juce::String& url,
                      const juce::String& notes = {}, const juce::var& size = {})
{
    auto* item = new juce::DynamicObject();
    item->setProperty("version", version);
    item->setProperty("url", url);
    item->setProperty("notes", notes);
    if (! size.isVoid())
        item->setProperty("size", size);
    auto* root = new juce::DynamicObject();
    root->setProperty(entry, juce::var(item));
    return juce::JSON::toString(juce::var(root));
}

class VersionCheckerTest : public ::testing::Test
{
protected:
    // Runs one check to its end: the request on the thread, then the report the timer would
    // make, called directly once the timer is pending.
    void check(PluginLatestVersionChecker& checker, RecordingListener& listener)
    {
        checker.addListener(&listener);
        checker.startThread();
        ASSERT_TRUE(checker.waitForThreadToExit(60000));
        ASSERT_TRUE(checker.isTimerRunning());
        ASSERT_EQ(listener.calls, 0);
        checker.timerCallback();
        EXPECT_FALSE(checker.isTimerRunning());
    }

    // A request left behind ends before the test does: ending the program under it would pull
    // the network library's state from under it.
    void TearDown() override { EXPECT_TRUE(cmn::LetGoThreads::waitUntilNoneRuns(30000)); }

    LoopbackHttpServer server;
};

TEST_F(VersionCheckerTest, StartsIdleWithTheRunningVersion)
{
    PluginLatestVersionChecker checker(server.address());
    EXPECT_EQ(checker.getThreadName(), "VersionCheker");
    EXPECT_FALSE(checker.isThreadRunning());
    EXPECT_FALSE(checker.isTimerRunning());
    EXPECT_EQ(checker.statusCode, -1);
    EXPECT_TRUE(checker.reply.isVoid());
    EXPECT_FALSE(checker.checkFinished);
    EXPECT_FALSE(checker.newVersionAvailable);
    EXPECT_EQ(checker.latestVersion, (cmn::VersionNumbers { 2, 3, 0 }));
    EXPECT_EQ(PluginLatestVersionChecker::systemEntryName(), "Linux");
    EXPECT_EQ(PluginLatestVersionChecker::documentAddress("www.example.com", "OV Sorvane"),
              "https://www.example.com/OV_Sorvane.json");
}

TEST_F(VersionCheckerTest, ReportsANewerVersionWithItsNotesAddressAndSize)
{
    const struct { juce::var size; juce::int64 expected; } sizes[] = {
        { juce::var((juce::int64) 12345678901LL), 12345678901LL },
        { juce::var("987654321"), 987654321 },
        { juce::var(), 0 },
    };

    for (const auto& s : sizes)
    {
        const juce::String notes = "Faster meters.\nFixed the side-chain filter.";
        const juce::String url = "https://www.example.com/download/OV_Sorvane_2.10.0.deb";
        server.respond(200, document("Linux", "2.10.0", url, notes, s.size));

        PluginLatestVersionChecker checker(server.address());
        RecordingListener listener;
        check(checker, listener);

        EXPECT_EQ(listener.calls, 1);
        EXPECT_EQ(listener.last, &checker);
        EXPECT_EQ(checker.statusCode, 200);
        EXPECT_TRUE(checker.checkFinished);
        EXPECT_TRUE(checker.newVersionAvailable);
        EXPECT_TRUE(checker.failureReason.isEmpty()) << checker.failureReason;
        EXPECT_EQ(checker.releaseNotes, notes);
        EXPECT_EQ(checker.downloadUrl, url);
        EXPECT_EQ(checker.downloadSize, s.expected);
        EXPECT_EQ(checker.latestVersion, (cmn::VersionNumbers { 2, 10, 0 }));
        EXPECT_TRUE(checker.reply.isObject());
    }

    // Exactly the document was asked for, with a plain GET.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0], "GET /OV_Sorvane.json HTTP/1.1");
}

TEST_F(VersionCheckerTest, AnEqualOrOlderVersionIsUpToDate)
{
    const struct { const char* version; cmn::VersionNumbers expected; } cases[] = {
        { "2.3.0", { 2, 3, 0 } },
        { "2.2.9", { 2, 2, 9 } },
    };

    for (const auto& c : cases)
    {
        server.respond(200, document("Linux", c.version, "https://www.example.com/d"));
        PluginLatestVersionChecker checker(server.address());
        RecordingListener listener;
        check(checker, listener);

        EXPECT_EQ(listener.calls, 1);
        EXPECT_FALSE(checker.newVersionAvailable) << c.version;
        EXPECT_TRUE(checker.failureReason.isEmpty()) << checker.failureReason;
        EXPECT_EQ(checker.latestVersion, c.expected);
        EXPECT_TRUE(checker.downloadUrl.isEmpty());
    }
}

// Every answer that does not let the check decide is reported as a failed check, with a one
// line reason, and offers nothing.
TEST_F(VersionCheckerTest, ReportsChecksThatCouldNotBeCompletedAsFailed)
{
    const juce::String good = "https://www.example.com/OV_Sorvane.deb";
    const struct
    {
        const char* what;
        int status;
        juce::String body;
        juce::String headers;
        const char* reason;
    } cases[] = {
        { "another system only", 200, document("Windows", "2.4.0", good), {}, "no entry for Linux" },
        { "status 400", 400, document("Linux", "2.4.0", good), {}, "status 400" },
        { "status 500", 500, "", {}, "status 500" },
        { "redirect", 301, "", "Location: /other.json\r\n", "status 301" },
        { "not JSON", 200, "<html>Hello</html>", {}, "not a version document" },
        { "JSON but no object", 200, "[1, 2, 3]", {}, "not a version document" },
        { "two-part version", 200, document("Linux", "3.0", good), {}, "no valid version" },
        { "empty version", 200, document("Linux", "", good), {}, "no valid version" },
        { "empty address", 200, document("Linux", "2.4.0", ""), {}, "no valid download address" },
        { "command substitution", 200, document("Linux", "2.4.0", "https://x.example/$(touch /tmp/p)"), {},
          "no valid download address" },
        { "back-tick", 200, document("Linux", "2.4.0", "https://x.example/`id`"), {}, "no valid download address" },
        { "quote", 200, document("Linux", "2.4.0", "https://x.example/\" & xterm \""), {},
          "no valid download address" },
        { "file address", 200, document("Linux", "2.4.0", "file:///usr/bin/xterm"), {}, "no valid download address" },
        { "plain http", 200, document("Linux", "2.4.0", "http://www.example.com/d"), {}, "no valid download address" },
        { "local program", 200, document("Linux", "2.4.0", "/usr/bin/xterm"), {}, "no valid download address" },
        { "oversized", 200, juce::String::repeatedString("x", PluginLatestVersionChecker::maxDocumentBytes + 1), {},
          "too large" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        server.respond(c.status, c.body, c.headers);
        const auto requestsBefore = server.requests().size();

        PluginLatestVersionChecker checker(server.address());
        RecordingListener listener;
        check(checker, listener);

        EXPECT_EQ(listener.calls, 1);
        EXPECT_EQ(checker.statusCode, c.status);
        EXPECT_TRUE(checker.checkFinished);
        EXPECT_FALSE(checker.newVersionAvailable);
        EXPECT_TRUE(checker.failureReason.contains(c.reason)) << checker.failureReason;
        EXPECT_FALSE(checker.failureReason.containsAnyOf("\r\n"));
        EXPECT_TRUE(checker.downloadUrl.isEmpty());
        EXPECT_EQ(server.requests().size(), requestsBefore + 1) << "a redirect was followed";
    }
}

TEST_F(VersionCheckerTest, AnEntryWithoutDownloadAddressLeavesTheLatestVersionAlone)
{
    for (const char* version : { "2.4.0", "2.2.9" })
    {
        SCOPED_TRACE(version);
        server.respond(200, document("Linux", version, ""));
        PluginLatestVersionChecker checker(server.address());
        RecordingListener listener;
        check(checker, listener);

        EXPECT_EQ(listener.calls, 1);
        EXPECT_FALSE(checker.newVersionAvailable);
        EXPECT_TRUE(checker.failureReason.contains("no valid download address")) << checker.failureReason;
        EXPECT_EQ(checker.latestVersion, (cmn::VersionNumbers { 2, 3, 0 }));
    }
}

TEST_F(VersionCheckerTest, ARefusedAddressIsLoggedAsAShortEscapedExcerpt)
{
    const juce::String rightToLeftOverride = juce::CharPointer_UTF8("\xe2\x80\xae");
    const juce::String start = juce::String("file:///\x1b[2J\r\nforged line\t\\") + rightToLeftOverride;
    const auto url = start + juce::String::repeatedString("A", 100000);
    server.respond(200, document("Linux", "2.4.0", url));

    RecordingLogger log;
    PluginLatestVersionChecker checker(server.address());
    RecordingListener listener;
    check(checker, listener);

    ASSERT_EQ(log.lines.size(), 1);
    const auto& line = log.lines[0];
    EXPECT_LT(line.length(), 300);
    EXPECT_TRUE(line.contains("file:///\\x1b[2J\\x0d\\x0aforged line\\x09\\\\\\u202eAAA")) << line;
    EXPECT_TRUE(line.contains(juce::String(url.length()) + " characters")) << line;
    juce::String unescaped;
    for (auto p = line.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c < 0x20 || c == 0x7f || c == 0x202e)
            unescaped << juce::String::toHexString((int) c) << " ";
    EXPECT_TRUE(unescaped.isEmpty()) << "unescaped characters: " << unescaped;
}

// A server that keeps sending, fast enough never to be dropped for slowness, still cannot hold
// the check past its deadline, whether it dawdles over the head or the body.
TEST_F(VersionCheckerTest, ARequestStillRunningAtItsDeadlineFailsTheCheck)
{
    const struct { const char* what; bool headAtOnce; } cases[] = {
        { "head trickled", false },
        { "body trickled", true },
    };
    // At 250 bytes a second this would take minutes.
    const auto body = document("Linux", "2.4.0", "https://www.example.com/d")
                      + juce::String::repeatedString(" ", 100000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        server.trickle(body, c.headAtOnce, 25, 100);
        PluginLatestVersionChecker checker(server.address());
        checker.requestDeadlineMs = 300;
        RecordingListener listener;
        check(checker, listener);

        EXPECT_EQ(listener.calls, 1);
        EXPECT_TRUE(checker.checkFinished);
        EXPECT_FALSE(checker.newVersionAvailable);
        EXPECT_TRUE(checker.failureReason.contains("did not send its answer in time")) << checker.failureReason;
    }
}

TEST_F(VersionCheckerTest, ReportsAServerThatCannotBeReached)
{
    const sorvane_test::ClosedLoopbackPort closed;
    PluginLatestVersionChecker checker(closed.address());
    RecordingListener listener;
    check(checker, listener);

    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(checker.statusCode, 0);
    EXPECT_FALSE(checker.newVersionAvailable);
    EXPECT_TRUE(checker.failureReason.contains("could not be reached")) << checker.failureReason;
}

TEST_F(VersionCheckerTest, ASecondCheckWithoutAnswerOffersNothingFromTheFirst)
{
    const juce::String url = "https://www.example.com/d";
    server.respond(200, document("Linux", "2.4.0", url, "notes"));
    PluginLatestVersionChecker checker(server.address());
    RecordingListener first, second;
    check(checker, first);
    ASSERT_TRUE(checker.newVersionAvailable);

    server.respond(503, "busy");
    check(checker, second);

    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(checker.statusCode, 503);
    EXPECT_FALSE(checker.newVersionAvailable);
    EXPECT_TRUE(checker.failureReason.isNotEmpty());
    // The earlier answer stays behind, but newVersionAvailable says it is not this check's.
    EXPECT_TRUE(checker.reply.isObject());
    EXPECT_EQ(checker.downloadUrl, url);
}

TEST_F(VersionCheckerTest, ReportsOnceAfterTheDelayToEachListenerAndThenForgetsThem)
{
    server.respond(200, document("Linux", "2.3.0", "https://www.example.com/d"));
    PluginLatestVersionChecker checker(server.address());
    RecordingListener a, b;
    checker.addListener(&a);
    checker.addListener(&a);
    checker.addListener(&b);

    checker.startThread();
    // The report comes from the checker's own timer on the message loop.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return a.calls > 0; }, 60000));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_TRUE(checker.listeners.isEmpty());
    EXPECT_FALSE(checker.isTimerRunning());

    // A further check reports to nobody until a listener is added again.
    checker.startThread();
    ASSERT_TRUE(checker.waitForThreadToExit(60000));
    checker.timerCallback();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
}

TEST_F(VersionCheckerTest, DestroyingTheCheckerDuringAStalledRequestReturnsAtOnceWithoutReport)
{
    // The answer never ends, and no time-out of the request ends the wait for it: a checker
    // that waited for the request would be held until its thread's stop bound gave up on it.
    server.answerWithoutEnd(200);
    RecordingListener listener;
    auto checker = std::make_unique<PluginLatestVersionChecker>(server.address());
    checker->addListener(&listener);
    checker->startThread();
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return server.requests().size() == 1; }, 30000));

    const auto start = std::chrono::steady_clock::now();
    checker.reset();
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

    // The destructor only wakes the thread, which a busy machine may take seconds to run; one
    // that waited for the request would not return before its thread's stop bound, 20 s.
    EXPECT_LT(tookMs.count(), 15000);
    sorvane_test::flushMessages(50);
    EXPECT_EQ(listener.calls, 0);
}

// A name server that never answers holds a lookup for many seconds, and a request still
// looking up its host cannot be let go of before the lookup ends. Neither the checker's
// deadline nor its destruction waits for that.
class VersionCheckerWithHangingLookup : public ::testing::Test
{
protected:
    static constexpr const char* host = "updates.hanging.invalid";

    // The lookup lets go first, then the request left behind ends before the test does.
    void TearDown() override
    {
        checker.reset();
        lookup.reset();
        EXPECT_TRUE(cmn::LetGoThreads::waitUntilNoneRuns(30000));
    }

    std::optional<sorvane_test::HangingNameLookup> lookup { std::in_place, host, sorvane_test::HangingNameLookup::outlastsTheTestMs };
    RecordingListener listener;
    std::unique_ptr<PluginLatestVersionChecker> checker =
        std::make_unique<PluginLatestVersionChecker>(PluginLatestVersionChecker::documentAddress(host, "OV Sorvane"));
};

// The deadline is long enough for the lookup to have begun by then, also in the slowest build
// on a busy machine. The lookup outlasts every wait here: only the deadline can end the check.
TEST_F(VersionCheckerWithHangingLookup, TheDeadlineEndsTheCheck)
{
    checker->requestDeadlineMs = 10000;
    checker->addListener(&listener);
    const auto start = std::chrono::steady_clock::now();
    checker->startThread();
    ASSERT_TRUE(checker->waitForThreadToExit(60000)) << "the deadline did not end the check";
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

    EXPECT_GE(tookMs.count(), checker->requestDeadlineMs);
    EXPECT_LT(tookMs.count(), checker->requestDeadlineMs + 30000);
    EXPECT_EQ(lookup->started(), 1);
    EXPECT_EQ(lookup->waiting(), 1) << "the check ended with the lookup, not at the deadline";
    ASSERT_TRUE(checker->isTimerRunning());
    checker->timerCallback();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(checker->statusCode, 0);
    EXPECT_FALSE(checker->newVersionAvailable);
    EXPECT_TRUE(checker->failureReason.contains("did not send its answer in time")) << checker->failureReason;
}

TEST_F(VersionCheckerWithHangingLookup, DestroyingTheCheckerReturnsAtOnceWithoutReport)
{
    checker->addListener(&listener);
    checker->startThread();
    ASSERT_TRUE(lookup->waitForLookup(30000)) << "the check looked up no host name";

    const auto start = std::chrono::steady_clock::now();
    checker.reset();
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

    // As above: seconds at worst, against the 20 s of the thread's stop bound, and the lookup
    // holds on for minutes.
    EXPECT_LT(tookMs.count(), 15000);
    EXPECT_EQ(lookup->waiting(), 1) << "the destructor waited until the lookup ended";
    sorvane_test::flushMessages(50);
    EXPECT_EQ(listener.calls, 0);
}

} // namespace
