#pragma once

#include <JuceHeader.h>

namespace sorvane_test
{

// An audio device that produces blocks only when a test asks it to, so whatever a device
// manager does with it can be checked step by step, without hardware.
class FakeAudioIODevice : public juce::AudioIODevice
{
public:
    FakeAudioIODevice(const juce::String& name, int bufferSizeToReport);
    ~FakeAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return { bufferSize }; }
    int getDefaultBufferSize() override { return bufferSize; }

    juce::String open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                      double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback*) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }

    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Delivers one block to whoever started the device; false when it is not running.
    bool process(const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                 int numSamples);

    // Rates the device offers.
    juce::Array<double> sampleRates { 44100.0, 48000.0 };

    // Reports another type's name, to stand for a device of that type.
    void setTypeName(const juce::String& name) { typeName = name; }

private:
    int bufferSize;
    double rate = 48000.0;
    bool opened = false;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioIODeviceCallback* callback = nullptr;
};

// Device type "Fake" with one device, "Fake Device", whose buffer size is set per type.
class FakeAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioIODeviceType(int bufferSizeToReport = 512);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override
    {
        return present ? juce::StringArray { deviceName } : juce::StringArray {};
    }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr && device->getName() == deviceName ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& outputName, const juce::String& inputName) override;

    static constexpr const char* typeName = "Fake";
    static constexpr const char* deviceName = "Fake Device";

    // The device made last by this type (owned by the device manager).
    FakeAudioIODevice* lastDevice = nullptr;

    // Buffer size and rates of the devices made from now on.
    int bufferSize;
    juce::Array<double> sampleRates { 44100.0, 48000.0 };

    // False while the device is unplugged: it is neither listed nor made.
    bool present = true;
};

// Adds the fake type to `manager` and opens its device with the given channel counts.
// Returns the open device, or nullptr when the manager refused it.
FakeAudioIODevice* openFakeDevice(juce::AudioDeviceManager& manager, int bufferSize,
                                  int numInputs = 2, int numOutputs = 2);

} // namespace sorvane_test
