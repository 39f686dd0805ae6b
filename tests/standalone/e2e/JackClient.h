#pragma once

#include <JuceHeader.h>

#include <jack/jack.h>

#include <atomic>
#include <vector>

namespace sorvane_test
{

// A JACK client that plays a sine into two ports and records two ports, for checking what an
// application does with audio it gets through JACK.
class JackClient
{
public:
    JackClient(const char* name, float amplitude, float frequency, int secondsToRecord);
    ~JackClient();

    bool isOpen() const noexcept { return client != nullptr; }
    int getSampleRate() const noexcept { return sampleRate; }

    // Names of every port the server has now.
    juce::StringArray getAllPorts() const;

    // Waits until a port matching `pattern` (a JACK regular expression) exists that is not in
    // `known`; returns its full name, or an empty string after `timeoutMs`.
    juce::String waitForNewPort(const juce::String& pattern, const juce::StringArray& known, int timeoutMs);

    bool connect(const juce::String& source, const juce::String& destination);
    juce::String playPort(int index) const;
    juce::String recordPort(int index) const;

    // Starts recording from the next cycle and waits until `seconds` have been recorded.
    bool record(double seconds, int timeoutMs);
    const std::vector<float>& recorded(int channel) const { return recordings[(size_t) channel]; }
    int recordedFrames() const noexcept { return writeIndex.load(); }

private:
    static int processCallback(jack_nframes_t frames, void* self);
    static void portRegistered(jack_port_id_t, int, void* self);
    int process(jack_nframes_t frames);

    jack_client_t* client = nullptr;
    jack_port_t* playPorts[2] {};
    jack_port_t* recordPorts[2] {};
    int sampleRate = 0;
    float amplitude, frequency;
    double phase = 0.0;
    std::vector<float> recordings[2];
    std::atomic<int> framesWanted { 0 };
    std::atomic<int> writeIndex { 0 };
    juce::WaitableEvent recordingDone, portsChanged;
};

} // namespace sorvane_test
