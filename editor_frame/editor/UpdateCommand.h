#pragma once

#include <JuceHeader.h>

#include "standalone/update/RequestCanceller.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace cmn
{

// The main menu's "Check for latest update...": a connectivity probe on a worker thread, then
// the version check. The probe never blocks the message thread; its outcome comes back there
// and reaches nobody once the command (with its editor) is gone. While a probe or a check runs,
// a further request does nothing.
//
// The probe runs on a thread let go (LetGoThreads). Going away, the command asks for the
// probe's request to be stopped (which never waits for the network) and waits a bounded time
// for the probe to end. A probe that does not end in time, as one whose site's host name is
// still being looked up, is left to finish on its own: its thread holds everything it touches
// (the shared state below, its copy of the probe), never the command, and posts nothing once
// stopped.
class UpdateCommand
{
public:
    // Blocking; true when any of the well-known sites answered.
    using Probe = std::function<bool()>;

    UpdateCommand();
    ~UpdateCommand();

    // Starts the probe unless a probe or a check is running.
    void run();

    bool isProbing() const noexcept { return probing; }
    bool isBusy() const;

    // Tries the sites in order, 2000 ms connection time-out each, until one opens; stops with
    // false once `canceller` is cancelled.
    static bool probeSites(const juce::StringArray& sites, RequestCanceller& canceller);

    // The sites the built-in probe tries. Not while probing.
    void setProbeSites(const juce::StringArray& sites);

    static const char* const noConnectionText;
    static constexpr int probeConnectionTimeoutMs = 2000;
    // Longest wait of the message thread for a stopped probe. A stopped request ends within
    // one network poll step, under a second, unless its host name is still being looked up:
    // then the probe is left behind.
    static constexpr int probeStopTimeoutMs = 2000;

    // Replaceable for tests. The built-in probe tries the sites of setProbeSites and is stopped
    // with the command.
    Probe probe;
    std::function<void(const juce::String& message)> showMessage;
    std::function<bool()> isCheckRunning;
    std::function<void()> startCheck;

private:
    // Shared by the command and its probe thread.
    struct ProbeState
    {
        RequestCanceller requests;
        juce::StringArray sites;        // written only while no probe runs
        std::mutex lock;                // guards running
        std::condition_variable ended;
        bool running = false;
        UpdateCommand* owner = nullptr; // message thread only
    };

    void probeFinished(bool anySiteAnswered);

    std::shared_ptr<ProbeState> state;
    bool probing = false;

    JUCE_DECLARE_NON_COPYABLE(UpdateCommand)
};

} // namespace cmn
