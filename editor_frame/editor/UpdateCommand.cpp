#include "editor_frame/editor/UpdateCommand.h"

#include <thread>

namespace cmn
{

const char* const UpdateCommand::noConnectionText =
    "No internet sites seem to be accessible from your computer. Before trying again, please check that "
    "your network is working correctly, and make sure that any firewall/security software installed on "
    "your machine isn't blocking your web connection.";

UpdateCommand::UpdateCommand()
    : token(std::make_shared<Token>())
{
    token->owner = this;
}

UpdateCommand::~UpdateCommand()
{
    // A probe still waiting on the network finishes on its own; its result finds no owner.
    token->owner = nullptr;
}

bool UpdateCommand::isBusy() const
{
    return probing || (isCheckRunning && isCheckRunning());
}

void UpdateCommand::run()
{
    if (isBusy() || ! startCheck)
        return;

    probing = true;
    auto sharedToken = token;
    auto probeCopy = probe;
    // The probe may wait on the network for seconds: it runs on a thread of its own that the
    // command never joins, so neither a click nor closing the editor waits for it.
    std::thread([sharedToken, probeCopy] {
        const bool answered = probeCopy ? probeCopy() : false;
        juce::MessageManager::callAsync([sharedToken, answered] {
            if (auto* owner = sharedToken->owner)
                owner->probeFinished(answered);
        });
    }).detach();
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
    if (isCheckRunning && isCheckRunning())
        return;
    if (startCheck)
        startCheck();
}

bool UpdateCommand::probeWellKnownSites()
{
    static const char* const sites[] = { "http://www.google.com/", "http://www.wikipedia.org/",
                                         "http://www.apple.com/", "http://www.microsoft.com/" };
    for (auto* site : sites)
    {
        const auto options = juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                 .withConnectionTimeoutMs(2000)
                                 .withNumRedirectsToFollow(5);
        if (juce::URL(site).createInputStream(options) != nullptr)
            return true;
    }
    return false;
}

} // namespace cmn
