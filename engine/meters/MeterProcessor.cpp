/*
 * Measures a level meter on its own worker thread. The audio thread writes blocks into a ring FIFO
 * with pushMeterFifo. The worker's loop copies 4096-sample blocks into blockBuffer, measures peak,
 * overs and RMS level, and feeds MeterBallistics under meterLock. readState and getLevel copy that
 * state out for the display under the same lock. prepare must come before any block is taken, and
 * MeterProcessor forwards each call to the shared worker.
 */
#include "engine/meters/MeterProcessor.h"

namespace mtr
{

template <typename FloatType>
MeterWorker<FloatType>::MeterWorker() : cmn::WorkerThread ("meter_calc")
{
    for (auto& v : blockLevel)
        v = floorDb;
}

template <typename FloatType>
bool MeterWorker<FloatType>::prepare (int channels, int /*blockSize*/, double rate)
{
    // A host may prepare twice without a release: the thread reads the FIFO and the block
    // buffer, so it must be stopped before they are resized. One still in its pass after the
    // bounded wait keeps them; the meter stays unprepared.
    prepared = false;
    // prepared is cleared first so the audio thread stops writing before the wait; when the stop
    // fails, the old buffers stay with the running pass.
    if (! cmn::stopWorkerWithin (*this))
        return false;

    const auto rateIsUsable = std::isfinite (rate) && rate >= 1.0;
    const auto meterChannels = juce::jmax (0, channels);

    sampleRate = (float) rate;
    numChannels = meterChannels;
    blockSize = analysisBlockSize;

    // The FIFO holds one second of audio, e.g. 48000 samples at 48 kHz. An unusable rate gives one
    // slot, which holds nothing because one slot always stays free.
    const auto newFifoSize = rateIsUsable ? juce::roundToInt (rate) : 1;
    if (fifo.getNumSamples() != newFifoSize || fifo.getNumChannels() != meterChannels)
        fifo.setSize (meterChannels, newFifoSize);
    fifo.clear();
    // Raw channel pointers are cached for the audio thread, which is why the FIFO may only be
    // resized while neither thread uses it.
    fifoChannels = fifo.getArrayOfWritePointers();
    fifoChannelCount = fifo.getNumChannels();
    readIndex = 0;
    writeIndex = 0;
    fifoSize = newFifoSize;

    // readBlock never writes the extra last sample, so it stays 0.
    blockBuffer.setSize (meterChannels, analysisBlockSize + 1);
    blockBuffer.clear();

    for (int c = 0; c < MeterSnapshot::maxChannels; ++c)
    {
        blockPeak[c] = 0.0f;
        blockSecond[c] = 0.0f;
        blockLevel[c] = floorDb;
        blockOvers[c] = 0;
    }

    {
        // Both objects are replaced under meterLock because the display may read them through
        // readState or getLevel at any time.
        const juce::ScopedLock sl (meterLock);
        loudness = std::make_unique<MeterLevelCalculator> (meterChannels, analysisBlockSize, rate);
        ballistics = std::make_unique<MeterBallistics> (meterChannels);
    }

    if (! rateIsUsable)
        return true;   // nothing can be measured without a sample rate

    // The poll interval is a quarter of a block's duration, limited to 5 to 50 ms. At 48 kHz, 4096
    // * 1000 / 48000 / 4 = 21.3, which rounds to 21 ms.
    pollIntervalMs = juce::jlimit (5, 50, juce::roundToInt (analysisBlockSize * 1000.0 / rate / 4.0));

    startThread (juce::Thread::Priority::low);
    // This is set only after the thread has started, so pushMeterFifo drops every block until
    // then.
    prepared = true;
    return true;
}

template <typename FloatType>
bool MeterWorker<FloatType>::stop()
{
    prepared = false;
    if (! cmn::stopWorkerWithin (*this))
        return false;

    {
        const juce::ScopedLock sl (meterLock);
        if (loudness != nullptr)
            loudness->clear();
        if (ballistics != nullptr)
            ballistics->reset();
    }

    // The indices are reset only after the thread has ended, so no read is in progress; samples
    // still queued are discarded.
    writeIndex = 0;
    readIndex = 0;
    return true;
}

template <typename FloatType>
void MeterWorker<FloatType>::update (int channel, int overs, float seconds, float peak, float second, float levelDb)
{
    // analyseBlock calls this while it already holds meterLock; a juce::CriticalSection may be
    // entered again by the thread that holds it.
    const juce::ScopedLock sl (meterLock);
    if (ballistics != nullptr)
        ballistics->update (channel, overs, seconds, peak, second, levelDb);
}

template <typename FloatType>
void MeterWorker<FloatType>::updateStereo (float, float, float)
{
    // Combined stereo values are not shown by any display.
}

template <typename FloatType>
void MeterWorker<FloatType>::readState (MeterSnapshot& s)
{
    const juce::ScopedLock sl (meterLock);

    // A stopped meter reports its cleared state, so its display falls to silence with the
    // audio instead of keeping the last levels. Only before the first preparation is there
    // nothing to report.
    if (ballistics == nullptr)
        return;

    s.numChannels = numChannels.load();
    s.mode = ballistics->mode;

    // Channels beyond MeterSnapshot::maxChannels are not copied, and a channel without an over
    // count reads 0.
    const auto n = juce::jmin (s.numChannels, MeterSnapshot::maxChannels);
    for (int c = 0; c < n; ++c)
    {
        s.rms[c] = ballistics->rms[c];
        s.rmsHold[c] = ballistics->rmsHold[c];
        s.peak[c] = ballistics->peak[c];
        s.peakHold[c] = ballistics->peakHold[c];
        s.peakMax[c] = ballistics->peakMax[c];
        s.secondMax[c] = ballistics->secondMax[c];
        s.overs[c] = c < (int) ballistics->overs.size() ? ballistics->overs[(size_t) c] : 0;
    }
}

template <typename FloatType>
float MeterWorker<FloatType>::getLevel (int channel)
{
    const juce::ScopedLock sl (meterLock);

    // Before the first preparation this returns -100; a channel out of range reads floorDb.
    if (ballistics == nullptr)
        return -100.0f;

    return juce::isPositiveAndBelow (channel, MeterSnapshot::maxChannels) ? ballistics->peak[channel] : floorDb;
}

template <typename FloatType>
int MeterWorker<FloatType>::getNumQueued() const noexcept
{
    // The indices wrap at fifoSize. With a size of 48000, write 100 and read 47900, used is
    // -47800, and adding 48000 gives 200 queued samples.
    const auto used = writeIndex.load() - readIndex.load();
    return used >= 0 ? used : used + fifoSize;
}

template <typename FloatType>
void MeterWorker<FloatType>::pushMeterFifo (const juce::AudioBuffer<FloatType>& buffer, int channels) noexcept
{
    if (! prepared.load())
        return;

    const auto n = buffer.getNumSamples();
    // One slot always stays empty, so a full FIFO never looks the same as an empty one.
    const auto freeSpace = fifoSize - 1 - getNumQueued();

    // A block that does not fit is dropped whole rather than split, and its audio is not metered.
    if (n <= 0 || n > freeSpace)
        return;

    const auto w = writeIndex.load();
    // The copy is split at the wrap. With a size of 48000, w = 47000 and n = 2048, 1000 samples go
    // to the end and 1048 to the start.
    const auto size1 = juce::jmin (n, fifoSize - w);
    const auto size2 = n - size1;
    // Only channels present in the FIFO, in the buffer and within the caller's count are written;
    // other FIFO channels are left untouched.
    const auto numCopied = juce::jmin (fifoChannelCount, buffer.getNumChannels(), channels);

    for (int c = 0; c < numCopied; ++c)
    {
        auto* dest = fifoChannels[c];
        // A buffer flagged as cleared is written as zeros without reading its samples.
        if (buffer.hasBeenCleared())
        {
            juce::FloatVectorOperations::clear (dest + w, size1);
            if (size2 > 0) juce::FloatVectorOperations::clear (dest, size2);
        }
        else
        {
            const auto* src = buffer.getReadPointer (c);
            juce::FloatVectorOperations::copy (dest + w, src, size1);
            if (size2 > 0) juce::FloatVectorOperations::copy (dest, src + size1, size2);
        }
    }

    // The index is stored after the samples are written, so the reader only ever sees written
    // samples as queued.
    writeIndex = (w + n) % fifoSize;
}

template <typename FloatType>
void MeterWorker<FloatType>::notifyIfBlockReady() noexcept
{
    if (prepared.load() && getNumQueued() >= 2 * blockSize)
        notify();
}

template <typename FloatType>
void MeterWorker<FloatType>::readBlock()
{
    // Clearing makes unread samples and the trailing sample read 0. getWritePointer below marks
    // the buffer as holding data again, so analyseBlock treats it as cleared only when no channel
    // was copied.
    if (! blockBuffer.hasBeenCleared())
        blockBuffer.clear();

    const auto n = juce::jmin (getNumQueued(), analysisBlockSize);
    const auto r = readIndex.load();
    const auto size1 = juce::jmin (n, fifoSize - r);
    const auto size2 = n - size1;
    const auto channels = juce::jmin (fifoChannelCount, blockBuffer.getNumChannels());

    for (int c = 0; c < channels; ++c)
    {
        auto* dest = blockBuffer.getWritePointer (c);
        juce::FloatVectorOperations::copy (dest, fifoChannels[c] + r, size1);
        if (size2 > 0)
            juce::FloatVectorOperations::copy (dest + size1, fifoChannels[c], size2);
    }

    // readIndex advances after the copy, so pushMeterFifo gets the space back only once the
    // samples have been read.
    readIndex = (r + n) % fifoSize;
}

template <typename FloatType>
void MeterWorker<FloatType>::analyseBlock()
{
    // The block buffer holds 4097 samples of which the last stays 0: each block advances the
    // ballistics by 4097 samples' worth of time.
    const auto count = blockBuffer.getNumSamples();
    // At 48 kHz each block advances time by 4097 / 48000 = 0.0854 s.
    const auto seconds = (float) count / sampleRate.load();
    lastSeconds = seconds;

    const auto channels = juce::jmin (blockBuffer.getNumChannels(), numChannels.load(), (int) MeterSnapshot::maxChannels);
    const auto cleared = blockBuffer.hasBeenCleared();

    {
        const juce::ScopedLock sl (meterLock);
        if (loudness != nullptr)
            loudness->analyse (blockBuffer);
    }

    for (int c = 0; c < channels; ++c)
    {
        float peak = 0.0f;
        int overs = 0;

        if (! cleared)
        {
            const auto* x = blockBuffer.getReadPointer (c);
            const auto range = juce::FloatVectorOperations::findMinAndMax (x, count);
            // The peak is the larger magnitude of the block's minimum and maximum.
            peak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
            for (int i = 0; i < count; ++i)
                overs += std::abs (x[i]) > 0.9999f ? 1 : 0;
        }

        blockPeak[c] = peak;
        blockOvers[c] = overs;
        // No second level is measured here; a magnitude of 0 enters the ballistics as floorDb.
        blockSecond[c] = 0.0f;
        // The level reads 0 dB when there is no calculator or the channel is past its channel
        // count.
        blockLevel[c] = loudness != nullptr && c < loudness->getNumChannels() ? loudness->getLevel (c) : 0.0f;
    }

    // All channels are fed under one lock, so readState never sees some channels updated and
    // others not.
    const juce::ScopedLock sl (meterLock);
    for (int c = 0; c < channels; ++c)
        update (c, blockOvers[c], seconds, blockPeak[c], blockSecond[c], blockLevel[c]);

    if (channels == 2)
        updateStereo (seconds, blockPeak[0], blockPeak[1]);
}

template <typename FloatType>
bool MeterWorker<FloatType>::analyseNextBlock()
{
    // Returns false when fewer than blockSize samples are queued, which ends the worker's inner
    // loop until the next wake or poll.
    if (getNumQueued() < blockSize)
        return false;

    readBlock();
    analyseBlock();
    return true;
}

template <typename FloatType>
void MeterWorker<FloatType>::work()
{
    while (! threadShouldExit())
    {
        // The inner loop drains every complete block, checking threadShouldExit between blocks.
        // The outer loop then sleeps until notifyIfBlockReady wakes it or the poll interval
        // passes.
        while (! threadShouldExit() && analyseNextBlock())
        {
        }
        wait (pollIntervalMs.load());
    }
}

template <typename FloatType>
MeterProcessor<FloatType>::MeterProcessor() : meterLock (this->worker->meterLock)
{
}

template <typename FloatType>
void MeterProcessor<FloatType>::prepare (int channels, int blockSize, double rate)
{
    // The success flag is dropped here; isPrepared reports whether preparation took effect.
    this->worker->prepare (channels, blockSize, rate);
}

template <typename FloatType>
void MeterProcessor<FloatType>::update (int channel, int overs, float seconds, float peak, float second, float levelDb)
{
    this->worker->update (channel, overs, seconds, peak, second, levelDb);
}

template <typename FloatType>
void MeterProcessor<FloatType>::updateStereo (float seconds, float value1, float value2)
{
    this->worker->updateStereo (seconds, value1, value2);
}

template <typename FloatType>
void MeterProcessor<FloatType>::readState (MeterSnapshot& snapshot)
{
    this->worker->readState (snapshot);
}

template <typename FloatType>
float MeterProcessor<FloatType>::getLevel (int channel)
{
    return this->worker->getLevel (channel);
}

// The templates are defined in this file, so only these float instantiations exist for other files
// to link against.
template class MeterWorker<float>;
template class MeterProcessor<float>;

} // namespace mtr
