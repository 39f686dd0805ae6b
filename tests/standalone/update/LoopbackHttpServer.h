// A minimal HTTP server on 127.0.0.1 for the update-check tests: it answers every request
// with one prepared response, sent at once or a few bytes at a time (trickle), holds the
// connection open without a word (stall), or starts an answer that never ends.
#pragma once

#include <JuceHeader.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sorvane_test
{

class LoopbackHttpServer : private juce::Thread
{
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // The address of `path` ("/OV_Sorvane.json") on this server.
    juce::String address(const juce::String& path = "/OV_Sorvane.json") const;

    // Every following request gets this answer (Content-Length and Connection: close added).
    void respond(int status, const juce::String& body, const juce::String& extraHeaders = {});
    // Every following request gets a status-200 answer with `body` sent `bytesPerStep` bytes
    // every `stepMs`: the whole answer, or after a head sent at once only the body.
    void trickle(const juce::String& body, bool headAtOnce, int bytesPerStep, int stepMs);
    // Every following request is read and then left without an answer.
    void stall();
    // Every following request gets an answer that never ends: a head with `status` (and
    // `extraHeaders`) announcing a body of a gigabyte, which then comes at about a kilobyte a
    // second for as long as the client listens, fast enough for any low-speed limit. Only the
    // client ends such a request.
    void answerWithoutEnd(int status, const juce::String& extraHeaders = {});

    // Request lines received so far ("GET /OV_Sorvane.json HTTP/1.1").
    juce::StringArray requests() const;

private:
    void run() override;
    void serve(std::unique_ptr<juce::StreamingSocket> connection);

    juce::StreamingSocket listener;
    mutable std::mutex lock;
    juce::String response;
    bool stalling = false;
    juce::String endlessHead; // the head of an answer that never ends, when there is one
    size_t trickleFrom = std::string::npos; // offset in the response where trickling starts
    int trickleBytes = 0;
    int trickleStepMs = 0;
    juce::StringArray received;
    std::vector<std::unique_ptr<juce::StreamingSocket>> held;
};

} // namespace sorvane_test
