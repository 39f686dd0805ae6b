/*
 * Runs the connectivity probe on a let-go thread and hands its answer back on the message thread,
 * where it either shows the no-connection message or starts the version check. The command and the
 * thread share only the ProbeState. The destructor clears owner and cancels the requests, so a
 * probe still running posts nothing, and an answer already queued finds a null owner.
 */
#include "editor_frame/editor/UpdateCommand.h"

#include <chrono>

namespace cmn
{

const char* const UpdateCommand::noConnectionText =
    "No internet sites seem to be accessible from your computer. Before trying again, please check that "
    "your network is working correctly, and make sure that any firewall/security software installed on "
    "your machine isn't blocking your web connection.";

UpdateCommand::UpdateCommand()
    : state(std::make_shared<ProbeState>())
{
    state->owner = this;
    state->sites = { "http://www.google.com/", "http://www.wikipedia.org/", "http://www.apple.com/",
                     "http://www.microsoft.com/" };
    // The probe captures the shared state, not this, so it can outlive the command; it reads the
    // sites when it runs, so setProbeSites applies to the next run.
    probe = [s = state] { return probeSites(s->sites, s->requests); };
}

UpdateCommand::~UpdateCommand()
{
    // Cleared first so that an answer already queued on the message loop reaches nobody.
    state->owner = nullptr;
    state->requests.cancel();

    std::unique_lock<std::mutex> l(state->lock);
    // Waits at most probeStopTimeoutMs; a probe still running after that ends on its own, holding
    // its own reference to the state.
    state->ended.wait_for(l, std::chrono::milliseconds(probeStopTimeoutMs), [this] { return ! state->running; });
}

void UpdateCommand::setProbeSites(const juce::StringArray& sites)
{
    jassert(! probing);
    state->sites = sites;
}

bool UpdateCommand::isBusy() const
{
    return probing || (isCheckRunning && isCheckRunning());
}

void UpdateCommand::run()
{
    if (isBusy() || ! startCheck)
        return;

    // Set on the message thread before the thread starts, so a second run before the answer comes
    // back does nothing.
    probing = true;
    {
        const std::lock_guard<std::mutex> l(state->lock);
        state->running = true;
    }
    LetGoThreads::start([s = state, probeCopy = probe] {
        // A probe emptied by a test counts as no site answered.
        const bool answered = probeCopy ? probeCopy() : false;
        {
            const std::lock_guard<std::mutex> l(s->lock);
            // A stopped probe posts nothing: its command is gone, maybe the message loop too.
            if (! s->requests.isCancelled())
                juce::MessageManager::callAsync([s, answered] {
                    if (auto* owner = s->owner)
                        owner->probeFinished(answered);
                });
            // Cleared under the lock, with the notify after, so the destructor's wait predicate
            // sees the change.
            s->running = false;
        }
        s->ended.notify_all();
    });
}

void UpdateCommand::probeFinished(bool anySiteAnswered)
{
    probing = false;
    if (! anySiteAnswered)
    {
        if (showMessage)
            showMessage(noConnectionText);
        return;
    }
    // The check may have been started another way while probing; then it is not started twice.
    if (isCheckRunning && isCheckRunning())
        return;
    if (startCheck)
        startCheck();
}

bool UpdateCommand::probeSites(const juce::StringArray& sites, RequestCanceller& canceller)
{
    for (const auto& site : sites)
    {
        // The same request as juce::URL::createInputStream makes, held where it can be stopped.
        juce::WebInputStream stream(juce::URL(site), false);
        stream.withConnectionTimeout(probeConnectionTimeoutMs).withNumRedirectsToFollow(5);
        // A false from attach ends the probe with false before any connection is tried.
        if (! canceller.attach(stream))
            return false;
        const bool connected = stream.connect(nullptr);
        // A connection that detach reports as failed does not count as an answer; the loop goes on
        // to the next site.
        const bool failed = canceller.detach(stream);
        if (connected && ! failed)
            return true;
    }
    return false;
}

} // namespace cmn
