#include "standalone/update/PluginLatestVersionChecker.h"

#include "plugin_core/launch/ExternalLauncher.h"
#include "standalone/update/RequestCanceller.h"

#include <chrono>
#include <condition_variable>
#include <system_error>

namespace cmn
{

namespace
{
    // Text from the network for the log: one short line. Control characters, line and
    // paragraph separators, direction overrides and the backslash are written as escapes, and
    // the text is cut after about `limit` characters with its full length noted.
    juce::String logExcerpt(const juce::String& text, int limit = 120)
    {
        auto isUnsafe = [](juce::juce_wchar c) {
            return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == '\\' || c == 0x2028 || c == 0x2029
                   || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
        };

        juce::String out;
        int characters = 0;
        for (auto p = text.getCharPointer(); ! p.isEmpty() && out.length() < limit; ++characters)
        {
            const auto c = p.getAndAdvance();
            if (! isUnsafe(c))
                out << juce::String::charToString(c);
            else if (c == '\\')
                out << "\\\\";
            else if (c < 0x100)
                out << "\\x" << juce::String::toHexString((int) c).paddedLeft('0', 2);
            else
                out << "\\u" << juce::String::toHexString((int) c).paddedLeft('0', 4);
        }

        const int total = text.length();
        if (characters < total)
            out << "... (" << total << " characters)";
        return "\"" + out + "\"";
    }
}

// One request for the version document, shared by the thread that makes it and the checker's
// thread, which waits for its answer.
struct PluginLatestVersionChecker::DocumentRequest
{
    RequestCanceller requests;
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
    bool givenUp = false;   // nobody waits for the answer any more
    int status = 0;         // HTTP status of the answer's head; 0 before it came or without one
    bool failed = true;     // the request ended in an error
    bool tooLarge = false;
    juce::String body;

    // Stops the request and wakes the thread waiting for it. Never waits for the network.
    void giveUp()
    {
        {
            const std::lock_guard<std::mutex> l(lock);
            givenUp = true;
        }
        changed.notify_all();
        requests.cancel();
    }

    // Makes the request, on its own thread. Its stream is created, stopped and destroyed here
    // only, and is gone by the time the request counts as ended.
    static void make(DocumentRequest& request, const juce::URL& url)
    {
        int status = 0;
        bool failed = true;
        bool tooLarge = false;
        juce::MemoryOutputStream bytes;
        {
            juce::WebInputStream stream(url, false);
            stream.withConnectionTimeout(connectionTimeoutMs).withNumRedirectsToFollow(0);
            if (request.requests.attach(stream))
            {
                stream.connect(nullptr);
                status = juce::jmax(0, request.requests.statusOf(stream));
                {
                    const std::lock_guard<std::mutex> l(request.lock);
                    request.status = status;
                }

                char buffer[8192];
                while (status == 200 && ! request.requests.isCancelled())
                {
                    const int got = stream.read(buffer, (int) sizeof(buffer));
                    if (got <= 0)
                        break;
                    if (bytes.getDataSize() + (size_t) got > (size_t) maxDocumentBytes)
                    {
                        tooLarge = true;
                        break;
                    }
                    bytes.write(buffer, (size_t) got);
                }
                failed = request.requests.detach(stream);
            }
        }

        {
            const std::lock_guard<std::mutex> l(request.lock);
            request.failed = failed;
            request.tooLarge = tooLarge;
            request.body = bytes.toUTF8();
            request.ended = true;
        }
        request.changed.notify_all();
    }
};

PluginLatestVersionChecker::PluginLatestVersionChecker(const juce::String& url)
    : juce::Thread("VersionCheker"), versionInfoUrl(url), latestVersion(currentVersionNumbers())
{
}

PluginLatestVersionChecker::~PluginLatestVersionChecker()
{
    signalThreadShouldExit();
    {
        const std::lock_guard<std::mutex> l(currentLock);
        if (current != nullptr)
            current->giveUp();
    }
    // The thread only waits for the request, and gives up on it as soon as it is woken.
    stopThread(20000);
    stopTimer();
    listeners.clear();
}

void PluginLatestVersionChecker::addListener(Listener* listener)
{
    listeners.add(listener);
}

juce::String PluginLatestVersionChecker::documentAddress(const juce::String& host, const juce::String& productName)
{
    return "https://" + host + "/" + productName.replace(" ", "_") + ".json";
}

juce::String PluginLatestVersionChecker::systemEntryName()
{
    const auto type = juce::SystemStats::getOperatingSystemType();
    if ((type & juce::SystemStats::MacOSX) != 0)
        return "OSX";
    if ((type & juce::SystemStats::Windows) != 0)
        return "Windows";
    if ((type & juce::SystemStats::Linux) != 0)
        return "Linux";
    return juce::SystemStats::getOperatingSystemName();
}

juce::String PluginLatestVersionChecker::fetchDocument(juce::String& body)
{
    auto request = std::make_shared<DocumentRequest>();
    {
        // From here on the destructor finds the request, or this finds the thread stopped.
        const std::lock_guard<std::mutex> l(currentLock);
        if (threadShouldExit())
            return {};
        current = request;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(requestDeadlineMs);
    try
    {
        LetGoThreads::start([request, url = juce::URL(versionInfoUrl)] { DocumentRequest::make(*request, url); });
    }
    catch (const std::system_error&)
    {
        request->ended = true; // not made: nothing reached
    }

    std::unique_lock<std::mutex> l(request->lock);
    request->changed.wait_until(l, deadline, [&request] { return request->ended || request->givenUp; });
    const bool ended = request->ended;
    statusCode = request->status;
    const bool failed = request->failed;
    const bool tooLarge = request->tooLarge;
    const auto answer = request->body;
    l.unlock();

    // A request still running is left to end by itself.
    if (! ended)
        request->giveUp();
    {
        const std::lock_guard<std::mutex> lc(currentLock);
        current.reset();
    }

    if (threadShouldExit())
        return {};
    if (! ended)
        return "The update server did not send its answer in time.";
    if (statusCode == 0)
        return "The update server could not be reached.";
    if (statusCode != 200)
        return "The update server answered with status " + juce::String(statusCode) + ".";
    if (tooLarge)
        return "The answer of the update server is too large.";
    if (failed)
        return "The answer of the update server was cut off.";

    body = answer;
    return {};
}

void PluginLatestVersionChecker::run()
{
    checkFinished = false;
    newVersionAvailable = false;

    juce::String body;
    auto reason = fetchDocument(body);

    if (threadShouldExit())
        return;

    if (reason.isEmpty())
        reply = juce::JSON::parse(body);

    failureReason = reason;
    checkFinished = true;

    if (! threadShouldExit())
        startTimer(reportDelayMs);
}

void PluginLatestVersionChecker::interpretReply()
{
    // An array also counts as an object to juce::var; only a real JSON object has members.
    const auto* document = reply.getDynamicObject();
    if (document == nullptr)
    {
        failureReason = "The answer of the update server is not a version document.";
        return;
    }

    const char* const noAddressReason = "The version document offers no valid download address.";
    const auto entryName = systemEntryName();
    if (! document->hasProperty(entryName))
    {
        failureReason = "The version document has no entry for " + entryName + ".";
        return;
    }

    const auto entry = document->getProperty(entryName);
    auto text = [&entry](const char* name) { return entry.getProperty(name, {}).toString(); };
    const auto version = text("version");
    const auto notes = text("notes");
    const auto url = text("url");
    const auto size = readDecimalPrefix64(text("size"));

    // An entry without a download address offers nothing, not even its version number.
    if (url.isEmpty())
    {
        failureReason = noAddressReason;
        return;
    }

    if (version.isEmpty() || ! parseVersionNumbers(version, latestVersion))
    {
        failureReason = "The version document holds no valid version for " + entryName + ".";
        return;
    }

    if (! latestVersion.isNewerThan(currentVersionNumbers()))
        return;

    // The address is opened on the user's request, so only a plain https address is offered.
    if (! isSafeHttpsAddress(url))
    {
        juce::Logger::writeToLog("Update check: download address refused: " + logExcerpt(url));
        failureReason = noAddressReason;
        return;
    }

    newVersionAvailable = true;
    releaseNotes = notes;
    downloadUrl = url;
    downloadSize = size;
}

void PluginLatestVersionChecker::timerCallback()
{
    stopTimer();

    if (checkFinished && failureReason.isEmpty() && statusCode == 200)
        interpretReply();

    listeners.call([this](Listener& l) { l.versionCheckFinished(this); });
    listeners.clear();
}

} // namespace cmn
