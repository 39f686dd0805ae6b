#pragma once

#include <JuceHeader.h>

#include "standalone/update/PluginVersion.h"

#include <memory>
#include <mutex>

namespace cmn
{

// Asks the maker's web site, once per started thread, whether a newer version is published.
//
// The thread "VersionCheker" makes one GET request for the version document (no redirect
// followed, 10 s connection time-out, the whole request given up after requestDeadlineMs) and
// ends; 1000 ms later the timer interprets the answer on
// the message thread, calls versionCheckFinished once on every listener and empties the list.
// Start a check only while neither the thread nor the timer runs, after adding the listeners.
//
// The request itself runs on a thread of its own, which alone creates and destroys its stream:
// letting go of a request whose host name is still being looked up waits until the lookup
// ends, however long that takes. The checker's thread only waits for the answer, up to the
// deadline or until the checker goes, and then leaves a request that has not ended to end by
// itself; such a request holds nothing of the checker.
//
// The result members are written by the thread before it starts the timer and read on the
// message thread only from the timer callback on, so the two never use them at the same time.
class PluginLatestVersionChecker : public juce::Thread, public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void versionCheckFinished(PluginLatestVersionChecker* checker) = 0;
    };

    // Largest version document read; a longer answer fails the check.
    static constexpr int maxDocumentBytes = 1 << 20;
    static constexpr int connectionTimeoutMs = 10000;
    static constexpr int reportDelayMs = 1000;
    // The whole request, from connecting to the last byte, ends by then: a server that trickles
    // its answer would otherwise keep the check running for hours.
    static constexpr int defaultRequestDeadlineMs = 20000;

    explicit PluginLatestVersionChecker(const juce::String& versionInfoUrl);

    // Gives up a running request, which then ends by itself, and stops the thread, so this
    // returns without waiting for the network; a pending report is dropped and no listener is
    // called.
    ~PluginLatestVersionChecker() override;

    // Adds the listener unless it is already there. Message thread only.
    void addListener(Listener* listener);

    void run() override;
    void timerCallback() override;

    // Set before the thread starts (tests shorten it).
    int requestDeadlineMs = defaultRequestDeadlineMs;

    // The address of a product's version document on the maker's web site:
    // "https://<host>/<product name with every space turned into _>.json".
    static juce::String documentAddress(const juce::String& host, const juce::String& productName);

    // The entry of the version document that belongs to this operating system.
    static juce::String systemEntryName();

    const juce::String versionInfoUrl;
    int statusCode = -1;                  // HTTP status of the last request; 0 without an answer
    juce::var reply;                      // parsed body of the last answer with status 200
    bool checkFinished = false;           // the last started request has ended
    bool newVersionAvailable = false;     // the last interpreted answer offers a newer version
    juce::String downloadUrl;             // "url" of the offered version (an https address)
    juce::String releaseNotes;            // "notes" of the offered version
    juce::int64 downloadSize = 0;         // "size" of the offered version
    VersionNumbers latestVersion;         // last offered version that had three parts
    // Why the last check could not tell whether a newer version exists, one line; empty when
    // it could (newer or up to date).
    juce::String failureReason;
    juce::ListenerList<Listener> listeners;

private:
    struct DocumentRequest;

    // Fetches the document; returns the failure reason, or an empty text when `body` holds it.
    // Sets statusCode. Returns without a reason and without a body when asked to stop.
    juce::String fetchDocument(juce::String& body);
    // Reads the entry for this system from `reply` into the result members.
    void interpretReply();

    std::mutex currentLock;
    std::shared_ptr<DocumentRequest> current; // the running request, given up when the checker goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginLatestVersionChecker)
};

} // namespace cmn
