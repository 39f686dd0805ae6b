#pragma once

#include <JuceHeader.h>

#include <functional>

namespace cmn
{

// Lets a second launch of the application reach the running one: the running instance listens
// on a local socket next to its settings file (readable and writable by its owner only); a
// second launch connects, sends its command line and ends.
class StndlInstanceChannel : private juce::Thread
{
public:
    // `onMessage` runs on the message thread with the command line of each second launch.
    StndlInstanceChannel(juce::File socketFile, std::function<void(const juce::String&)> onMessage);
    ~StndlInstanceChannel() override;

    // Starts listening; false when the socket could not be made.
    bool start();
    void stop();
    bool isListening() const noexcept { return listenFd >= 0; }

    // Sends `commandLine` to an instance listening on `socketFile`; false when none answers.
    static bool sendToRunningInstance(const juce::File& socketFile, const juce::String& commandLine);

    // The socket beside the given settings file ("x.cfg" gives "x.sock").
    static juce::File socketFileFor(const juce::File& settingsFile);

    const juce::File& getSocketFile() const noexcept { return socketFile; }

    // How long one client may take to send its message and close.
    static constexpr int clientTimeoutMs = 1000;

private:
    void run() override;
    // Reads one client's message until it closes; false when it took too long, sent too much
    // or a stop was requested.
    bool readMessage(int client, juce::MemoryOutputStream& text);

    juce::File socketFile;
    std::function<void(const juce::String&)> onMessage;
    int listenFd = -1;
    int wakeFds[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE(StndlInstanceChannel)
};

} // namespace cmn
