/*
 * Builds the ring on juce::AbstractFifo, which hands out positions, over an AudioBuffer that holds
 * the samples. Each push or pop asks the fifo for up to two spans (the second when the span wraps
 * past the end of the storage). It copies every ring channel through them and then commits the
 * count, so the other side sees samples only after they are copied.
 */
#include "engine/eq/AudioFifo.h"

AudioFifo::AudioFifo()
{
    buffer.clear();
}

void AudioFifo::prepare(int channels, int samples)
{
    fifo.reset();
    buffer.clear();
    // The ring gets one slot more than asked because AbstractFifo keeps one slot free: prepare(2,
    // 512) gives 513 slots and holds 512.
    fifo.setTotalSize(samples + 1);
    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples + 1)
    {
        buffer.setSize(channels, samples + 1);
        buffer.clear();
    }
}

void AudioFifo::reset()
{
    fifo.reset();
    buffer.clear();
}

void AudioFifo::push(const juce::AudioBuffer<float>& source, int count)
{
    push(juce::dsp::AudioBlock<const float>(source), count);
}

void AudioFifo::push(const juce::dsp::AudioBlock<const float>& source, int count)
{
    if (count < 0)
        count = (int) source.getNumSamples();
    if (count < 1)
        return;

    int start1, size1, start2, size2;
    fifo.prepareToWrite(count, start1, size1, start2, size2);
    // Zero room means the ring is full; returning here keeps finishedWrite from being called with
    // a zero count.
    if (size1 + size2 < 1)
        return;

    // This loop runs over the ring's channels, so the source needs at least that many; extra
    // source channels are ignored.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* src = source.getChannelPointer((size_t) ch);
        if (size1 > 0)
            buffer.copyFrom(ch, start1, src, size1);
        if (size2 > 0)
            buffer.copyFrom(ch, start2, src + size1, size2);
    }
    fifo.finishedWrite(size1 + size2);
}

void AudioFifo::pop(juce::AudioBuffer<float>& destination, int count)
{
    if (count <= 0)
        count = destination.getNumSamples();

    int start1, size1, start2, size2;
    fifo.prepareToRead(count, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        if (size1 > 0)
            destination.copyFrom(ch, 0, buffer, ch, start1, size1);
        if (size2 > 0)
            destination.copyFrom(ch, size1, buffer, ch, start2, size2);
    }
    // Only the samples actually copied are committed, so a pop asking for more than is stored
    // leaves the rest queued for nothing and the destination's tail as it was.
    fifo.finishedRead(size1 + size2);
}

void AudioFifo::pop(juce::dsp::AudioBlock<float>& destination, int count)
{
    if (count <= 0)
        count = (int) destination.getNumSamples();

    int start1, size1, start2, size2;
    fifo.prepareToRead(count, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* dst = destination.getChannelPointer((size_t) ch);
        const float* ring = buffer.getReadPointer(ch);
        for (int i = 0; i < size1; ++i)
            dst[i] = ring[start1 + i];
        for (int i = 0; i < size2; ++i)
            dst[size1 + i] = ring[start2 + i];
    }
    fifo.finishedRead(size1 + size2);
}
