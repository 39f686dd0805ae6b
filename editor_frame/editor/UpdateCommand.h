#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

namespace cmn
{

// The main menu's "Check for latest update...": a connectivity probe on a worker thread, then
// the version check. The probe never blocks the message thread; its outcome comes back there
// and reaches nobody once the command (with its editor) is gone. While a probe or a check runs,
// a further request does nothing.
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

    // Tries the four sites in a fixed order, 2000 ms connection time-out each.
    static bool probeWellKnownSites();

    static const char* const noConnectionText;

    // Replaceable for tests.
    Probe probe { &UpdateCommand::probeWellKnownSites };
    std::function<void(const juce::String& message)> showMessage;
    std::function<bool()> isCheckRunning;
    std::function<void()> startCheck;

private:
    struct Token
    {
        UpdateCommand* owner = nullptr;
    };

    void probeFinished(bool anySiteAnswered);

    std::shared_ptr<Token> token;
    bool probing = false;

    JUCE_DECLARE_NON_COPYABLE(UpdateCommand)
};

} // namespace cmn
