/*
 * FakeAudioIODeviceType makes a FakeAudioIODevice only when asked for its one device name, and
 * keeps a pointer to the device it made last. openFakeDevice registers the type on a device
 * manager, or reuses one already registered, then selects it and asks for a setup with fixed
 * channel counts. It returns the device only when the manager's current device is that same
 * pointer. Between start and stop the device holds one callback, and process hands each
 * test-supplied block to that callback.
 */
#include "tests/standalone/support/FakeAudioDevice.h"

namespace sorvane_test
{

FakeAudioIODevice::FakeAudioIODevice(const juce::String& name, int bufferSizeToReport)
    : juce::AudioIODevice(name, FakeAudioIODeviceType::typeName), bufferSize(bufferSizeToReport)
{
}

FakeAudioIODevice::~FakeAudioIODevice()
{
    close();
}

juce::String FakeAudioIODevice::open(const juce::BigInteger& inputChannels,
                                     const juce::BigInteger& outputChannels, double sampleRate,
                                     int)
{
    // The device names only two channels on each side, so any requested bit from 2 upward is
    // cleared. A request for channels 0 to 5 leaves only 0 and 1 active.
    activeInputs = inputChannels;
    activeInputs.setRange(2, 256, false);
    activeOutputs = outputChannels;
    activeOutputs.setRange(2, 256, false);
    // A rate of zero or less, as when the caller leaves it unset, opens at 48000 Hz.
    rate = sampleRate > 0 ? sampleRate : 48000.0;
    opened = true;
    return {};
}

void FakeAudioIODevice::close()
{
    // Stopping first makes sure a running callback receives audioDeviceStopped before the device
    // counts as closed.
    stop();
    opened = false;
}

void FakeAudioIODevice::start(juce::AudioIODeviceCallback* newCallback)
{
    // A start while a callback is already held is ignored. The new callback is prepared before it
    // is stored, so process never reaches an unprepared callback.
    if (newCallback != nullptr && callback == nullptr)
    {
        newCallback->audioDeviceAboutToStart(this);
        callback = newCallback;
    }
}

void FakeAudioIODevice::stop()
{
    if (auto* old = callback)
    {
        // The pointer is cleared before the callback is told, so process delivers nothing once the
        // stop has begun.
        callback = nullptr;
        old->audioDeviceStopped();
    }
}

bool FakeAudioIODevice::process(const float* const* inputs, int numInputs, float* const* outputs,
                                int numOutputs, int numSamples)
{
    if (callback == nullptr)
        return false;

    callback->audioDeviceIOCallbackWithContext(inputs, numInputs, outputs, numOutputs, numSamples, {});
    return true;
}

FakeAudioIODeviceType::FakeAudioIODeviceType(int bufferSizeToReport)
    : juce::AudioIODeviceType(typeName), bufferSize(bufferSizeToReport)
{
}

juce::AudioIODevice* FakeAudioIODeviceType::createDevice(const juce::String& outputName,
                                                         const juce::String& inputName)
{
    // Either name matching is enough, because this type has no separate inputs and outputs.
    if (outputName != deviceName && inputName != deviceName)
        return nullptr;

    // The caller takes ownership of the new device; this type keeps only the pointer, to recognise
    // it later.
    lastDevice = new FakeAudioIODevice(deviceName, bufferSize);
    return lastDevice;
}

FakeAudioIODevice* openFakeDevice(juce::AudioDeviceManager& manager, int bufferSize, int numInputs,
                                  int numOutputs)
{
    FakeAudioIODeviceType* rawType = nullptr;
    // A type registered by an earlier call is reused, so repeated calls on one manager never add a
    // second fake type.
    for (auto* type : manager.getAvailableDeviceTypes())
        if (auto* fake = dynamic_cast<FakeAudioIODeviceType*>(type))
            rawType = fake;

    if (rawType == nullptr)
    {
        auto type = std::make_unique<FakeAudioIODeviceType>(bufferSize);
        rawType = type.get();
        manager.addAudioDeviceType(std::move(type));
    }
    // A reused type gets the new size here, because the size is copied into each device when it is
    // made.
    rawType->bufferSize = bufferSize;
    manager.setCurrentAudioDeviceType(FakeAudioIODeviceType::typeName, true);

    auto setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = FakeAudioIODeviceType::deviceName;
    setup.inputDeviceName = FakeAudioIODeviceType::deviceName;
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setRange(0, numInputs, true);
    setup.outputChannels.clear();
    setup.outputChannels.setRange(0, numOutputs, true);
    setup.bufferSize = bufferSize;
    setup.sampleRate = 48000.0;

    if (manager.setAudioDeviceSetup(setup, true).isNotEmpty())
        return nullptr;

    // The comparison makes sure the open device is the one this type just made, not one left over
    // from before.
    return manager.getCurrentAudioDevice() == rawType->lastDevice ? rawType->lastDevice : nullptr;
}

} // namespace sorvane_test
