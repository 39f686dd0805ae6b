#include "standalone/update/PluginLatestVersionChecker.h"

#include "plugin_core/launch/ExternalLauncher.h"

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

PluginLatestVersionChecker::PluginLatestVersionChecker(const juce::String& url)
    : juce::Thread("VersionCheker"), versionInfoUrl(url), latestVersion(currentVersionNumbers())
{
}

PluginLatestVersionChecker::~PluginLatestVersionChecker()
{
    signalThreadShouldExit();
    requests.cancel();
    // A cancelled request returns within one network poll step.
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
    juce::WebInputStream request(juce::URL(versionInfoUrl), false);
    request.withConnectionTimeout(connectionTimeoutMs).withNumRedirectsToFollow(0);

    if (! requests.attach(request))
        return {};
    const RequestDeadline deadline(requests, requestDeadlineMs);

    // The request is detached before it goes out of scope; its error state is read there.
    auto finish = [this, &request] { return requests.detach(request); };
    const char* const lateReason = "The update server did not send its answer in time.";

    request.connect(nullptr);
    const int status = request.getStatusCode();
    statusCode = status > 0 ? status : 0;

    if (statusCode != 200)
    {
        finish();
        if (threadShouldExit())
            return {};
        if (deadline.hasExpired())
            return lateReason;
        if (statusCode == 0)
            return "The update server could not be reached.";
        return "The update server answered with status " + juce::String(statusCode) + ".";
    }

    juce::MemoryOutputStream bytes;
    char buffer[8192];
    bool tooLarge = false;
    while (! threadShouldExit())
    {
        const int got = request.read(buffer, (int) sizeof(buffer));
        if (got <= 0)
            break;
        if (bytes.getDataSize() + (size_t) got > (size_t) maxDocumentBytes)
        {
            tooLarge = true;
            break;
        }
        bytes.write(buffer, (size_t) got);
    }

    const bool failed = finish();
    if (threadShouldExit())
        return {};
    if (tooLarge)
        return "The answer of the update server is too large.";
    if (deadline.hasExpired())
        return lateReason;
    if (failed)
        return "The answer of the update server was cut off.";

    body = bytes.toUTF8();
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
