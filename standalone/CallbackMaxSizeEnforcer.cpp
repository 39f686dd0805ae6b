#include "standalone/StndlPluginHolder.h"

namespace cmn
{

StndlPluginHolder::CallbackMaxSizeEnforcer::CallbackMaxSizeEnforcer(juce::AudioIODeviceCallback& innerCallback)
    : inner(innerCallback)
{
}

void StndlPluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    maximumSize = device->getCurrentBufferSizeSamples();
    storedInputChannels.assign((size_t) device->getActiveInputChannels().countNumberOfSetBits(), nullptr);
    storedOutputChannels.assign((size_t) device->getActiveOutputChannels().countNumberOfSetBits(), nullptr);

    inner.audioDeviceAboutToStart(device);
}

void StndlPluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext(
    const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData,
    int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // A device that reported no usable buffer size gets its blocks through whole; splitting
    // into pieces of zero samples would never finish.
    const int pieceLimit = maximumSize > 0 ? maximumSize : numSamples;

    // The counts recorded at start; a call that brings fewer channels only hands on those it has.
    const auto numIns = juce::jmin((int) storedInputChannels.size(), numInputChannels);
    const auto numOuts = juce::jmin((int) storedOutputChannels.size(), numOutputChannels);

    for (int position = 0; position < numSamples;)
    {
        const int length = juce::jmin(pieceLimit, numSamples - position);

        for (int ch = 0; ch < numIns; ++ch)
            storedInputChannels[(size_t) ch] = inputChannelData[ch] + position;

        for (int ch = 0; ch < numOuts; ++ch)
            storedOutputChannels[(size_t) ch] = outputChannelData[ch] + position;

        inner.audioDeviceIOCallbackWithContext(storedInputChannels.data(), numIns,
                                               storedOutputChannels.data(), numOuts,
                                               length, context);
        position += length;
    }
}

void StndlPluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}

} // namespace cmn
