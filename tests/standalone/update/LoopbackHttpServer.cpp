/*
 * A thread serves each connection on a loopback listener in turn, one at a time. The test sets a
 * mode under the mutex: a full answer, a trickled answer, a stall, or an endless answer. serve
 * reads the request head, records its first line, and copies the mode under the lock. It then
 * answers without holding the lock, so the mode can change while an answer is being sent.
 */
#include "tests/standalone/update/LoopbackHttpServer.h"

#include <stdexcept>

#include <sys/socket.h>

namespace sorvane_test
{

LoopbackHttpServer::LoopbackHttpServer() : juce::Thread("Loopback HTTP")
{
    // Port 0 lets the system pick a free port; getBoundPort later reports which one.
    if (! listener.createListener(0, "127.0.0.1"))
        throw std::runtime_error("no loopback port to listen on");
    // A default answer is set before the thread starts, so even the earliest request gets a 404.
    respond(404, "not found");
    startThread();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    signalThreadShouldExit();
    // notify wakes a wait() in a trickle or endless answer at once, instead of letting it sleep
    // out its step.
    notify();
    listener.close();
    // The listener is closed before stopThread, and the loop waits at most 20 ms at a time, so the
    // thread sees the exit flag soon.
    stopThread(10000);
}

juce::String LoopbackHttpServer::address(const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String(listener.getBoundPort()) + path;
}

// The status line and headers of an answer, without the blank line that ends them.
static juce::String headOf(int status, juce::int64 contentLength, const juce::String& extraHeaders)
{
    juce::String head;
    head << "HTTP/1.1 " << status << " Test\r\n"
         << "Content-Type: application/json\r\n"
         << "Content-Length: " << contentLength << "\r\n"
         << extraHeaders;
    return head;
}

void LoopbackHttpServer::respond(int status, const juce::String& body, const juce::String& extraHeaders)
{
    // Content-Length counts bytes of the string's std::string form, not characters, so multi-byte
    // text still matches its declared length.
    juce::String text = headOf(status, (juce::int64) body.toStdString().size(), extraHeaders);
    text << "Connection: close\r\n\r\n" << body;

    const std::lock_guard<std::mutex> l(lock);
    response = text;
    // Setting a plain answer also ends any stall, endless answer or trickling that was set before.
    stalling = false;
    endlessHead = {};
    trickleFrom = std::string::npos;
}

void LoopbackHttpServer::trickle(const juce::String& body, bool headAtOnce, int bytesPerStep, int stepMs)
{
    respond(200, body);
    const std::lock_guard<std::mutex> l(lock);
    // With headAtOnce the offset lands just past the blank line, so only the body is trickled. An
    // offset of 0 trickles the head too.
    trickleFrom = headAtOnce ? response.toStdString().find("\r\n\r\n") + 4 : 0;
    trickleBytes = bytesPerStep;
    trickleStepMs = stepMs;
}

void LoopbackHttpServer::stall()
{
    const std::lock_guard<std::mutex> l(lock);
    stalling = true;
}

void LoopbackHttpServer::answerWithoutEnd(int status, const juce::String& extraHeaders)
{
    // The head announces 1000000000 body bytes, and the added blank line ends it so the client
    // starts reading a body.
    const auto head = headOf(status, 1000000000, extraHeaders) + "\r\n";

    const std::lock_guard<std::mutex> l(lock);
    stalling = false;
    // trickleFrom is left as it was, but serve checks for an endless head before it ever looks at
    // trickling.
    endlessHead = head;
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
        // The 20 ms wait keeps the loop checking for a shutdown request.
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
    // Bytes are gathered until the blank line ending the head. A socket error or a closed
    // connection drops the request.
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
    size_t from = 0;
    int stepBytes = 0, stepMs = 0;
    std::string endless;
    {
        const std::lock_guard<std::mutex> l(lock);
        received.add(juce::String(head).upToFirstOccurrenceOf("\r\n", false, false));
        if (stalling)
        {
            // Stalled connections are kept in held, so they stay open without an answer until the
            // server is destroyed.
            held.push_back(std::move(connection));
            return;
        }
        // A copy taken under the lock keeps this answer fixed even if the test changes the mode
        // mid-send.
        answer = response;
        from = trickleFrom;
        stepBytes = trickleBytes;
        stepMs = trickleStepMs;
        endless = endlessHead.toStdString();
    }

    // MSG_NOSIGNAL: a client that has gone makes the send fail instead of raising SIGPIPE.
    auto sendText = [&connection](const std::string& text) {
        return ::send(connection->getRawSocketHandle(), text.data(), text.size(), MSG_NOSIGNAL) == (ssize_t) text.size();
    };
    if (! endless.empty())
    {
        const std::string step(100, ' ');
        // After the head, 100 spaces are sent every 100 ms, about 1000 bytes a second, until a
        // send fails because the client has gone.
        for (bool open = sendText(endless); open && ! threadShouldExit(); open = sendText(step))
            wait(100);
        return;
    }

    const auto bytes = answer.toStdString();
    auto send = [&connection, &bytes](size_t at, size_t count) {
        return ::send(connection->getRawSocketHandle(), bytes.data() + at, count, MSG_NOSIGNAL);
    };
    size_t sent = 0;
    // In plain respond mode trickleFrom is npos, so the whole answer goes out in the first loop
    // and the trickle loop is skipped.
    const size_t atOnce = std::min(from, bytes.size());
    while (sent < atOnce && ! threadShouldExit())
    {
        const auto n = send(sent, atOnce - sent);
        if (n > 0)
            sent += (size_t) n;
        else if (connection->waitUntilReady(false, 1000) != 1)
            return;
    }
    while (sent < bytes.size() && ! threadShouldExit())
    {
        // wait returns early on notify, so a server being destroyed does not sit out a long step.
        wait(stepMs);
        const auto n = send(sent, std::min((size_t) stepBytes, bytes.size() - sent));
        if (n <= 0)
            return;
        sent += (size_t) n;
    }
}

} // namespace sorvane_test
