#include "standalone/StndlInstanceChannel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace cmn
{

namespace
{
    constexpr size_t maxMessageBytes = 4096;

    bool makeAddress(const juce::File& file, sockaddr_un& address)
    {
        const auto path = file.getFullPathName().toStdString();
        std::memset(&address, 0, sizeof(address));
        address.sun_family = AF_UNIX;
        if (path.empty() || path.size() >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path, path.c_str(), path.size());
        return true;
    }

    void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Only a launch by the same user may bring the window forward; the socket's permissions
    // already say so, the kernel's word on the peer makes sure.
    bool peerIsThisUser(int fd)
    {
        ucred credentials {};
        socklen_t size = sizeof(credentials);
        return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
            && size == sizeof(credentials)
            && credentials.uid == ::getuid();
    }
}

StndlInstanceChannel::StndlInstanceChannel(juce::File file, std::function<void(const juce::String&)> callback)
    : juce::Thread("instance_channel"), socketFile(std::move(file)), onMessage(std::move(callback))
{
}

StndlInstanceChannel::~StndlInstanceChannel()
{
    stop();
}

juce::File StndlInstanceChannel::socketFileFor(const juce::File& settingsFile)
{
    return settingsFile.withFileExtension(".sock");
}

bool StndlInstanceChannel::start()
{
    if (isListening())
        return true;

    sockaddr_un address;
    if (! makeAddress(socketFile, address))
        return false;

    socketFile.getParentDirectory().createDirectory();

    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;

    // Only one instance gets this far (the application lock decides), so a socket file left
    // behind by an instance that ended abruptly can go.
    ::unlink(address.sun_path);

    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0
        || ::listen(listenFd, 4) != 0
        || ::pipe2(wakeFds, O_CLOEXEC) != 0)
    {
        closeFd(listenFd);
        closeFd(wakeFds[0]);
        closeFd(wakeFds[1]);
        ::unlink(address.sun_path);
        return false;
    }

    startThread();
    return true;
}

void StndlInstanceChannel::stop()
{
    if (! isListening())
        return;

    signalThreadShouldExit();
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(wakeFds[1], &wake, 1);
    // Every wait of the thread watches the wake pipe or ends within clientTimeoutMs, so it
    // ends well within this bound; it is never killed halfway.
    stopThread(clientTimeoutMs * 10);

    closeFd(listenFd);
    closeFd(wakeFds[0]);
    closeFd(wakeFds[1]);
    ::unlink(socketFile.getFullPathName().toRawUTF8());
}

bool StndlInstanceChannel::readMessage(int client, juce::MemoryOutputStream& text)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) clientTimeoutMs;
    char buffer[512];

    while (! threadShouldExit())
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            return false;

        pollfd fds[2] = { { client, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };
        const int ready = ::poll(fds, 2, (int) (deadline - now));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (fds[1].revents & POLLIN) != 0)
            return false;

        const auto n = ::read(client, buffer, sizeof(buffer));
        if (n == 0)
            return true;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.write(buffer, (size_t) n);
        if (text.getDataSize() > maxMessageBytes)
            return false;
    }
    return false;
}

void StndlInstanceChannel::run()
{
    while (! threadShouldExit())
    {
        pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }

        if (threadShouldExit() || (fds[1].revents & POLLIN) != 0)
            return;

        if ((fds[0].revents & POLLIN) == 0)
            continue;

        int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (! peerIsThisUser(client))
        {
            closeFd(client);
            continue;
        }

        // A second launch writes one short message and closes. Each client gets at most
        // clientTimeoutMs in all, and a stop request ends the wait at once; a message that is
        // not complete by then (or too long) is dropped.
        juce::MemoryOutputStream text;
        const auto complete = readMessage(client, text);
        closeFd(client);
        if (threadShouldExit())
            return;
        if (! complete)
            continue;

        auto commandLine = text.toUTF8();
        auto callback = onMessage;
        juce::MessageManager::callAsync([callback, commandLine]
        {
            if (callback)
                callback(commandLine);
        });
    }
}

bool StndlInstanceChannel::sendToRunningInstance(const juce::File& socketFile, const juce::String& commandLine)
{
    sockaddr_un address;
    if (! makeAddress(socketFile, address))
        return false;

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    bool sent = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        const auto utf8 = commandLine.toStdString();
        sent = utf8.empty() || ::send(fd, utf8.data(), utf8.size(), MSG_NOSIGNAL) == (ssize_t) utf8.size();
    }

    closeFd(fd);
    return sent;
}

} // namespace cmn
