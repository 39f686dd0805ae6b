/*
 * Uses the self-pipe pattern. The signal handler only writes the signal number as one byte into a
 * non-blocking pipe. The Linux event loop then calls drain on the message thread, which reads
 * every pending byte and passes each one to the callback. The write end sits in a file-scope
 * atomic so the handler can reach it. The previous signal actions are saved so the destructor can
 * put them back.
 */
#include "standalone/QuitSignalWatcher.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace cmn
{

namespace
{
    constexpr int watchedSignals[] = { SIGTERM, SIGHUP, SIGINT };

    std::atomic<int> signalWriteFd { -1 };
    struct sigaction previousActions[std::size(watchedSignals)];

    extern "C" void writeSignalToPipe(int signalNumber)
    {
        // write may change errno, so restoring it leaves the interrupted code's errno as it was.
        const int savedErrno = errno;
        const int fd = signalWriteFd.load();
        if (fd >= 0)
        {
            // SIGTERM, SIGHUP and SIGINT all fit in one byte, so the cast loses nothing.
            const auto byte = (unsigned char) signalNumber;
            [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
        }
        errno = savedErrno;
    }
}

QuitSignalWatcher::QuitSignalWatcher(std::function<void(int)> callback)
    : onSignal(std::move(callback))
{
    jassert(signalWriteFd.load() < 0); // one watcher at a time

    int fds[2];
    // With O_NONBLOCK a handler never stalls on a full pipe, and drain's read loop stops on an
    // empty pipe instead of blocking.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        juce::Logger::writeToLog("Quit signals cannot be watched: no pipe could be made.");
        return;
    }

    readFd = fds[0];
    signalWriteFd = fds[1];

    // The callback is registered before any handler is installed, so a signal that arrives right
    // away is already watched.
    juce::LinuxEventLoop::registerFdCallback(readFd, [this](int) { drain(); });

    for (size_t i = 0; i < std::size(watchedSignals); ++i)
    {
        struct sigaction action {};
        action.sa_handler = writeSignalToPipe;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(watchedSignals[i], &action, &previousActions[i]);
    }
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    if (readFd < 0)
        return;

    for (size_t i = 0; i < std::size(watchedSignals); ++i)
        ::sigaction(watchedSignals[i], &previousActions[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback(readFd);
    // The handlers are restored and the shared descriptor is set to -1 before it is closed. A
    // handler that runs late then sees -1 and does not write to a closed or reused descriptor.
    const int writeFd = signalWriteFd.exchange(-1);
    ::close(writeFd);
    ::close(readFd);
}

void QuitSignalWatcher::drain()
{
    unsigned char bytes[16];
    for (;;)
    {
        const auto n = ::read(readFd, bytes, sizeof(bytes));
        // Zero, or -1 once the non-blocking pipe is empty, ends the loop.
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal)
                onSignal((int) bytes[i]);
    }
}

} // namespace cmn
