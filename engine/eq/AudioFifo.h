// A single-producer, single-consumer ring of float channels with atomic read and write positions.
// One slot always stays free: a ring prepared for N samples has N + 1 slots and holds at most N.
#pragma once

#include <JuceHeader.h>

class AudioFifo
{
public:
    AudioFifo();

    // Empties the ring and sizes it for `samples` samples of `channels` channels.
    void prepare(int channels, int samples);

    // Writes min(count, free room) samples from the source's start; the rest is dropped.
    // A negative count means the source's whole length; a count of 0 writes nothing.
    void push(const juce::AudioBuffer<float>& source, int count = -1);
    void push(const juce::dsp::AudioBlock<const float>& source, int count = -1);

    // Reads min(count, stored) samples to the destination's start; the rest of the destination
    // is left untouched. A count of 0 or less means the destination's whole length.
    void pop(juce::AudioBuffer<float>& destination, int count = 0);
    void pop(juce::dsp::AudioBlock<float>& destination, int count = 0);

    // Both positions to 0 and the storage cleared.
    void reset();

    int getNumReady() const { return fifo.getNumReady(); }
    int getFreeSpace() const { return fifo.getFreeSpace(); }
    int getTotalSize() const { return fifo.getTotalSize(); }
    int getNumChannels() const { return buffer.getNumChannels(); }

private:
    juce::AbstractFifo fifo { 441 };
    juce::AudioBuffer<float> buffer { 2, 441 };

    JUCE_DECLARE_NON_COPYABLE(AudioFifo)
};
