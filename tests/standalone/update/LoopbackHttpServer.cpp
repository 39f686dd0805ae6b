#include "tests/standalone/update/LoopbackHttpServer.h"

#include <stdexcept>

namespace sorvane_test
{

LoopbackHttpServer::LoopbackHttpServer() : juce::Thread("Loopback HTTP")
{
    if (! listener.createListener(0, "127.0.0.1"))
        throw std::runtime_error("no loopback port to listen on");
    respond(404, "not found");
    startThread();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    signalThreadShouldExit();
    listener.close();
    stopThread(10000);
}

juce::String LoopbackHttpServer::address(const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String(listener.getBoundPort()) + path;
}

void LoopbackHttpServer::respond(int status, const juce::String& body, const juce::String& extraHeaders)
{
    const auto bytes = body.toStdString();
    juce::String text;
    text << "HTTP/1.1 " << status << " Test\r\n"
         << "Content-Type: application/json\r\n"
         << "Content-Length: " << (int) bytes.size() << "\r\n"
         << extraHeaders
         << "Connection: close\r\n\r\n"
         << body;

    const std::lock_guard<std::mutex> l(lock);
    response = text;
    stalling = false;
}

void LoopbackHttpServer::stall()
{
    const std::lock_guard<std::mutex> l(lock);
    stalling = true;
}

juce::StringArray LoopbackHttpServer::requests() const
{
    const std::lock_guard<std::mutex> l(lock);
    return received;
}

void LoopbackHttpServer::run()
{
    while (! threadShouldExit())
    {
        if (listener.waitUntilReady(true, 20) != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection(listener.waitForNextConnection());
        if (connection != nullptr)
            serve(std::move(connection));
    }
}

void LoopbackHttpServer::serve(std::unique_ptr<juce::StreamingSocket> connection)
{
    // Read the request head.
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && ! threadShouldExit())
    {
        const int ready = connection->waitUntilReady(true, 20);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;
        const int got = connection->read(buffer, (int) sizeof(buffer), false);
        if (got <= 0)
            return;
        head.append(buffer, (size_t) got);
    }

    juce::String answer;
    {
        const std::lock_guard<std::mutex> l(lock);
        received.add(juce::String(head).upToFirstOccurrenceOf("\r\n", false, false));
        if (stalling)
        {
            held.push_back(std::move(connection));
            return;
        }
        answer = response;
    }

    const auto bytes = answer.toStdString();
    for (size_t sent = 0; sent < bytes.size() && ! threadShouldExit();)
    {
        const int n = connection->write(bytes.data() + sent, (int) (bytes.size() - sent));
        if (n > 0)
            sent += (size_t) n;
        else if (connection->waitUntilReady(false, 1000) != 1)
            break;
    }
}

} // namespace sorvane_test
