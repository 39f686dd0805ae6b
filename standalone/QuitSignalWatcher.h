#pragma once

#include <JuceHeader.h>

#include <functional>

namespace cmn
{

// Turns the signals that ask a program to end - SIGTERM (kill, service managers), SIGHUP (the
// desktop session at logout, a closed terminal) and SIGINT (Ctrl+C) - into a call on the message
// thread, so the application can quit the way it does when asked by the system: state stored,
// settings saved. The handler only writes a byte into a pipe that the message loop watches.
// One watcher at a time; the previous handlers come back when it goes.
class QuitSignalWatcher
{
public:
    explicit QuitSignalWatcher(std::function<void(int signalNumber)> onSignal);
    ~QuitSignalWatcher();

    bool isWatching() const noexcept { return readFd >= 0; }

private:
    void drain();

    std::function<void(int)> onSignal;
    int readFd = -1;

    JUCE_DECLARE_NON_COPYABLE(QuitSignalWatcher)
};

} // namespace cmn
