/*
 * Opens a JACK client with two output ports that play a sine and two input ports that record into
 * buffers sized at construction. If opening or activation fails, the client stays null, and isOpen
 * reports that. JACK's process thread writes the sine and copies input frames. On the test thread,
 * record resets writeIndex and framesWanted through atomics and then waits on recordingDone. The
 * port registration callback wakes waitForNewPort through portsChanged.
 */
#include "tests/standalone/e2e/JackClient.h"

#include <cmath>

namespace sorvane_test
{

JackClient::JackClient(const char* name, float amp, float freq, int secondsToRecord)
    : amplitude(amp), frequency(freq)
{
    jack_status_t status {};
    // With no server running, opening fails instead of starting one.
    client = jack_client_open(name, JackNoStartServer, &status);
    if (client == nullptr)
        return;

    // Buffers are sized from the server's rate: at 48000 Hz and 4 seconds, each holds 192000
    // samples, the most record can ask for.
    sampleRate = (int) jack_get_sample_rate(client);
    for (auto& r : recordings)
        r.assign((size_t) (sampleRate * secondsToRecord), 0.0f);

    for (int i = 0; i < 2; ++i)
    {
        playPorts[i] = jack_port_register(client, ("play_" + juce::String(i + 1)).toRawUTF8(),
                                          JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        recordPorts[i] = jack_port_register(client, ("rec_" + juce::String(i + 1)).toRawUTF8(),
                                            JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }

    // Callbacks are set before jack_activate and receive `this`, so the object must not move while
    // the client is open.
    jack_set_process_callback(client, processCallback, this);
    jack_set_port_registration_callback(client, portRegistered, this);

    if (jack_activate(client) != 0)
    {
        jack_client_close(client);
        client = nullptr;
    }
}

JackClient::~JackClient()
{
    if (client != nullptr)
    {
        // Deactivating first stops the process callback before the buffers and events it uses are
        // destroyed.
        jack_deactivate(client);
        jack_client_close(client);
    }
}

int JackClient::processCallback(jack_nframes_t frames, void* self)
{
    return static_cast<JackClient*>(self)->process(frames);
}

void JackClient::portRegistered(jack_port_id_t, int, void* self)
{
    static_cast<JackClient*>(self)->portsChanged.signal();
}

int JackClient::process(jack_nframes_t frames)
{
    // Phase advance per frame: 441 Hz at 44100 Hz gives 2π/100, one cycle every 100 frames.
    const double step = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    auto* left = static_cast<float*>(jack_port_get_buffer(playPorts[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(playPorts[1], frames));
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        left[i] = right[i] = amplitude * (float) std::sin(phase);
        // The phase carries over between callbacks so the sine stays continuous, and wrapping it
        // keeps std::sin precise.
        phase = std::fmod(phase + step, 2.0 * juce::MathConstants<double>::pi);
    }

    const int wanted = framesWanted.load();
    int index = writeIndex.load();
    // Once the index reaches the target, cycles record nothing until record sets writeIndex back
    // to 0.
    if (index < wanted)
    {
        // Only the missing frames are copied: with 100 wanted, 64 done and a 512-frame cycle, n is
        // 36.
        const int n = juce::jmin((int) frames, wanted - index);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* in = static_cast<const float*>(jack_port_get_buffer(recordPorts[ch], frames));
            std::copy(in, in + n, recordings[ch].begin() + index);
        }
        index += n;
        writeIndex.store(index);
        if (index >= wanted)
            recordingDone.signal();
    }
    return 0;
}

juce::StringArray JackClient::getAllPorts() const
{
    juce::StringArray names;
    if (auto** ports = jack_get_ports(client, nullptr, nullptr, 0))
    {
        // The list JACK returns ends with a null pointer and is freed with jack_free.
        for (auto** p = ports; *p != nullptr; ++p)
            names.add(*p);
        jack_free(ports);
    }
    return names;
}

juce::String JackClient::waitForNewPort(const juce::String& pattern, const juce::StringArray& known, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        if (auto** ports = jack_get_ports(client, pattern.toRawUTF8(), nullptr, 0))
        {
            juce::String found;
            // The first matching port not in `known` wins; with an empty `known`, that is the
            // first match.
            for (auto** p = ports; *p != nullptr && found.isEmpty(); ++p)
                if (! known.contains(*p))
                    found = *p;
            jack_free(ports);
            if (found.isNotEmpty())
                return found;
        }

        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end)
            return {};
        // WaitableEvent resets itself after a wait and stays signalled until then, so a
        // registration that comes before this wait still ends it; the ports are then listed again.
        portsChanged.wait((int) (end - now));
    }
}

bool JackClient::connect(const juce::String& source, const juce::String& destination)
{
    return jack_connect(client, source.toRawUTF8(), destination.toRawUTF8()) == 0;
}

juce::String JackClient::playPort(int index) const { return jack_port_name(playPorts[index]); }
juce::String JackClient::recordPort(int index) const { return jack_port_name(recordPorts[index]); }

bool JackClient::record(double seconds, int timeoutMs)
{
    // Clipped to the buffer size: for example, 10 seconds asked of a 4-second buffer records 4
    // seconds.
    const int frames = juce::jmin((int) (seconds * sampleRate), (int) recordings[0].size());
    // Reset before the targets are set, so a signal left from an earlier recording cannot end this
    // wait early.
    recordingDone.reset();
    writeIndex.store(0);
    framesWanted.store(frames);
    return recordingDone.wait(timeoutMs);
}

} // namespace sorvane_test
