// An address on 127.0.0.1 where nothing answers, and nothing can start answering, for as long as
// this lives: a TCP socket bound to a port and never listening. A connection there is refused
// at once, and since the socket keeps the port, no other socket of this process or of another
// can bind it (a listener's SO_REUSEADDR does not reach past a socket that did not ask for it).
//
// A server made and destroyed to get such an address gives its port back, and the kernel may
// hand it straight to the server of a test running beside this one.
#pragma once

#include <JuceHeader.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sorvane_test
{

class ClosedLoopbackPort
{
public:
    ClosedLoopbackPort()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throw std::runtime_error(std::string("no socket for a closed loopback port: ") + std::strerror(errno));
        sockaddr_in bound {};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound.sin_port = 0;
        socklen_t size = sizeof(bound);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0)
        {
            const std::string reason = std::strerror(errno);
            ::close(fd);
            throw std::runtime_error("no loopback port to hold: " + reason);
        }
        port = ntohs(bound.sin_port);
    }

    ~ClosedLoopbackPort() { ::close(fd); }

    int getPort() const { return port; }

    // The address of `path` on the held port.
    juce::String address(const juce::String& path = "/OV_Sorvane.json") const
    {
        return "http://127.0.0.1:" + juce::String(port) + path;
    }

private:
    int fd = -1;
    int port = 0;

    ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
    ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;
};

} // namespace sorvane_test
