#include "controls/level/FftAnalyser.h"
#include "controls/level/OouraFFT.h"

namespace cmn
{

//==============================================================================
template <typename FloatType>
FftAnalyserWorker<FloatType>::Averager::Averager()
{
    prepare (6, 1);
    input.setSize (1, 1);
    input.clear();
}

template <typename FloatType>
void FftAnalyserWorker<FloatType>::Averager::prepare (int numChannels, int length)
{
    slots.setSize (juce::jmax (2, numChannels), juce::jmax (1, length));
    slots.clear();
    index = 1;
}

template <typename FloatType>
void FftAnalyserWorker<FloatType>::Averager::push (const juce::AudioBuffer<FloatType>& in)
{
    const auto k = slots.getNumChannels() - 1;
    const auto len = slots.getNumSamples();
    const auto n = juce::jmin (len, in.getNumSamples());
    const auto gain = (FloatType) 1 / (FloatType) (k * len);

    auto* sum = slots.getWritePointer (0);
    auto* slot = slots.getWritePointer (index);

    if (in.getNumChannels() > 0 && n > 0)
        juce::FloatVectorOperations::multiply (slot, in.getReadPointer (0), gain, n);
    if (n < len)
        juce::FloatVectorOperations::clear (slot + n, len - n);

    // The sum is made anew rather than carried: taking a large input out of a carried sum
    // leaves the rounding error of the values beside it in the sum for good.
    juce::FloatVectorOperations::copy (sum, slots.getReadPointer (1), len);
    for (int s = 2; s <= k; ++s)
        juce::FloatVectorOperations::add (sum, slots.getReadPointer (s), len);

    index = index >= k ? 1 : index + 1;
}

template <typename FloatType>
void FftAnalyserWorker<FloatType>::Averager::push (FloatType value)
{
    input.setSample (0, 0, value);
    push (input);
}

//==============================================================================
template <typename FloatType>
FftAnalyserWorker<FloatType>::FftAnalyserWorker (int flags, double initialSampleRate)
    : WorkerThread ("Oscilloscope"),
      mode (flags),
      fftSize (initialSampleRate > 48000.0 ? 16384 : 4096)
{
    sampleRate = (float) initialSampleRate;
    fft.calc = std::make_unique<OouraFFT>();

    if ((mode & spectrumBit) != 0)
    {
        fft.init (fftSize);

        magnitudes.setSize (1, fftSize);
        magnitudes.clear();
        spectrum.prepare (6, fftSize);
        frame.setSize (1, 2 * fftSize);
        frame.clear();

        if ((mode & peakHoldBit) != 0)
        {
            peakSpectrum.setSize (1, fftSize);
            peakSpectrum.clear();
        }

        window = std::make_unique<juce::dsp::WindowingFunction<FloatType>> (
            (size_t) fftSize, juce::dsp::WindowingFunction<FloatType>::hann, true);
    }

    // Blocks may arrive before the first prepare: give the level history room for them now,
    // so that the audio thread never has to size it.
    if ((mode & (rmsLevelBit | peakLevelBit)) != 0)
    {
        levelRing.setSize (maxLevelChannels, levelFifo.getTotalSize());
        levelRing.clear();
        levelBlock.setSize (maxLevelChannels, levelBlockSize);
        levelBlock.clear();
    }
}

template <typename FloatType>
juce::int64 FftAnalyserWorker<FloatType>::nowMs() noexcept
{
    if (const auto stopped = clock.load())
        return stopped();
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

template <typename FloatType>
bool FftAnalyserWorker<FloatType>::prepare (int blockSize, double newSampleRate)
{
    // The analysis thread reads the spectrum ring: never resize it under a running reader. One
    // that does not stop in time is left to end by itself, and nothing is changed.
    if (! cmn::stopWorkerWithin (*this))
        return false;

    const auto rateIsUsable = std::isfinite (newSampleRate) && newSampleRate >= 1.0;

    lastFrameTimeMs = nowMs();
    idleTimeoutMs = rateIsUsable ? juce::jmax (100, juce::roundToInt (juce::jmax (0, blockSize) * 1000.0 / newSampleRate))
                                 : 100;
    sampleRate = (float) (rateIsUsable ? newSampleRate : 0.0);
    skipNextFrame = true;

    // One second of audio; without a usable rate the rings keep no room (every block drops).
    const auto capacity = rateIsUsable ? juce::jmax (1, (int) newSampleRate) : 1;

    if ((mode & (rmsLevelBit | peakLevelBit)) != 0)
    {
        levelBlockSize = 1024;
        levelFifo.setTotalSize (capacity);
        levelFifo.reset();
        // Sized here for the widest feed measured, so the audio thread never resizes them;
        // pushBlock only changes how many of the channels are in use.
        levelRing.setSize (maxLevelChannels, capacity, false, true);
        levelRing.clear();
        levelBlock.setSize (maxLevelChannels, levelBlockSize, false, true);
        levelBlock.clear();
        levelChannels = 0;
    }

    if ((mode & spectrumBit) != 0)
    {
        {
            const juce::ScopedLock sl (fftWriterLock);
            fftRing.setSize (1, capacity, false, true);
            fftRing.clear();
            fftRingData = fftRing.getWritePointer (0);
            fftFifo.setTotalSize (capacity);
            fftFifo.reset();
        }
    }

    silence.setSize (1, juce::jmax (0, blockSize));
    silence.clear();

    level = -100.0f;
    levelAverager.prepare (3, 1);

    // Started last: the analysis thread feeds `silence` while the audio is idle, so everything it
    // reads must be in place before it runs.
    if ((mode & spectrumBit) != 0 && rateIsUsable)
        startThread (juce::Thread::Priority::normal);

    return true;
}

template <typename FloatType>
void FftAnalyserWorker<FloatType>::pushBlock (juce::AudioBuffer<FloatType>& buffer, int numChannels)
{
    if ((mode & (rmsLevelBit | peakLevelBit)) != 0)
        pushLevel (buffer, numChannels);

    if ((mode & spectrumBit) != 0)
        writeFftFifo (buffer, numChannels, true);
}

template <typename FloatType>
void FftAnalyserWorker<FloatType>::pushLevel (const juce::AudioBuffer<FloatType>& buffer, int numChannels)
{
    const auto blockChannels = juce::jmin (buffer.getNumChannels(), maxLevelChannels);
    const auto numSamples = buffer.getNumSamples();

    // The history follows the block's channel count. Channels that come into use start silent
    // over the whole ring (a cleared ring is silent already); channels that drop out keep
    // nothing, since they are cleared again before any later use.
    if (blockChannels > levelChannels && ! levelRing.hasBeenCleared())
        for (int c = levelChannels; c < blockChannels; ++c)
            juce::FloatVectorOperations::clear (levelRing.getWritePointer (c), levelRing.getNumSamples());

    levelChannels = blockChannels;

    jassert (levelRing.getNumSamples() == levelFifo.getTotalSize());

    if (numSamples > 0 && levelFifo.getFreeSpace() >= numSamples)
    {
        const auto channels = juce::jmin (levelChannels, numChannels);
        int start1, size1, start2, size2;
        levelFifo.prepareToWrite (numSamples, start1, size1, start2, size2);

        for (int c = 0; c < channels; ++c)
        {
            if (size1 > 0) levelRing.copyFrom (c, start1, buffer, c, 0, size1);
            if (size2 > 0) levelRing.copyFrom (c, start2, buffer, c, size1, size2);
        }

        levelFifo.finishedWrite (size1 + size2);
    }

    // Each read fills the first levelChannels channels of levelBlock whole, and only those are
    // measured: nothing needs clearing first.
    while (levelFifo.getNumReady() >= levelBlockSize)
    {
        int start1, size1, start2, size2;
        levelFifo.prepareToRead (levelBlockSize, start1, size1, start2, size2);

        for (int c = 0; c < levelChannels; ++c)
        {
            if (size1 > 0) levelBlock.copyFrom (c, 0, levelRing, c, start1, size1);
            if (size2 > 0) levelBlock.copyFrom (c, size1, levelRing, c, start2, size2);
        }

        levelFifo.finishedRead (size1 + size2);

        levelAverager.push ((FloatType) measureLevelBlock (numChannels));
        const auto average = (float) levelAverager.getAverage()[0];
        level = average > 0.0f ? juce::jmax (20.0f * std::log10 (average), -100.0f) : -100.0f;
    }
}

template <typename FloatType>
float FftAnalyserWorker<FloatType>::measureLevelBlock (int numChannels) const
{
    float largest = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        if (c >= levelChannels || levelBlock.hasBeenCleared())
            continue;

        const auto* data = levelBlock.getReadPointer (c);
        float value;

        if ((mode & rmsLevelBit) != 0)
        {
            double sum = 0.0;
            for (int i = 0; i < levelBlockSize; ++i)
                sum += (double) (data[i] * data[i]);
            value = (float) std::sqrt (sum / levelBlockSize);
        }
        else
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (data, levelBlockSize);
            value = (float) juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
        }

        // An infinity or NaN in the block reads as an over, and so does anything above the
        // top: the level would show the whole height of such a value.
        if (! (value <= topLevel))
            value = topLevel;

        largest = juce::jmax (largest, value);
    }

    return largest;
}

template <typename FloatType>
bool FftAnalyserWorker<FloatType>::writeFftFifo (const juce::AudioBuffer<FloatType>& buffer, int numChannels,
                                           bool fromAudioThread)
{
    const auto numSamples = buffer.getNumSamples();
    const auto channels = juce::jmin (numChannels, buffer.getNumChannels());

    if (numSamples <= 0 || channels < 1 || fftRingData == nullptr)   // nothing before prepare
        return false;

    const juce::GenericScopedTryLock<juce::CriticalSection> tryLock (fftWriterLock);
    std::unique_ptr<juce::ScopedLock> blockingLock;

    if (! tryLock.isLocked())
    {
        if (fromAudioThread)
            return false;   // the silence feed is writing: drop this block rather than wait

        blockingLock = std::make_unique<juce::ScopedLock> (fftWriterLock);
    }

    if (fftFifo.getFreeSpace() < numSamples)
        return false;

    int start1, size1, start2, size2;
    fftFifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    // The ring is shared with the analysis thread: touch it only through its raw storage, never
    // through AudioBuffer calls that also update the buffer's clear flag.
    if (buffer.hasBeenCleared())
    {
        if (size1 > 0) juce::FloatVectorOperations::clear (fftRingData + start1, size1);
        if (size2 > 0) juce::FloatVectorOperations::clear (fftRingData + start2, size2);
    }
    else
    {
        const auto* first = buffer.getReadPointer (0);
        if (size1 > 0) juce::FloatVectorOperations::copy (fftRingData + start1, first, size1);
        if (size2 > 0) juce::FloatVectorOperations::copy (fftRingData + start2, first + size1, size2);

        for (int c = 1; c < channels; ++c)
        {
            const auto* src = buffer.getReadPointer (c);
            if (size1 > 0) juce::FloatVectorOperations::add (fftRingData + start1, src, size1);
            if (size2 > 0) juce::FloatVectorOperations::add (fftRingData + start2, src + size1, size2);
        }
    }

    fftFifo.finishedWrite (size1 + size2);
    notify();
    return true;
}

template <typename FloatType>
int FftAnalyserWorker<FloatType>::analysePendingFrames()
{
    if ((mode & spectrumBit) == 0)
        return 0;

    int analysed = 0;

    while (fftFifo.getNumReady() >= fftSize)
    {
        if (! frame.hasBeenCleared())
            frame.clear();

        int start1, size1, start2, size2;
        fftFifo.prepareToRead (fftSize, start1, size1, start2, size2);
        auto* frameData = frame.getWritePointer (0);
        if (size1 > 0) juce::FloatVectorOperations::copy (frameData, fftRingData + start1, size1);
        if (size2 > 0) juce::FloatVectorOperations::copy (frameData + size1, fftRingData + start2, size2);
        fftFifo.finishedRead (fftSize / 2);

        if (skipNextFrame.exchange (false))
        {
            lastFrameTimeMs = nowMs();
            continue;
        }

        auto* samples = frame.getWritePointer (0);
        window->multiplyWithWindowingTable (samples, (size_t) fftSize);
        fft.calc->forward (samples, fft.re.data(), fft.im.data());

        // A frame holding an infinity or NaN gives bins that are not finite numbers: they read
        // as an over, since they must not reach the averager. So does a bin above the top.
        auto* mags = magnitudes.getWritePointer (0);
        const auto topMagnitude = (FloatType) topLevel * (FloatType) fftSize;
        for (int k = 0; k <= fftSize / 2; ++k)
        {
            const auto m = std::sqrt (fft.re[(size_t) k] * fft.re[(size_t) k] + fft.im[(size_t) k] * fft.im[(size_t) k]);
            mags[k] = m <= topMagnitude ? m : topMagnitude;
        }

        {
            const juce::ScopedLock sl (lock);
            spectrum.push (magnitudes);

            if ((mode & peakHoldBit) != 0)
            {
                auto* peak = peakSpectrum.getWritePointer (0);
                const auto* avg = spectrum.getAverage();
                for (int k = 0; k < peakSpectrum.getNumSamples(); ++k)
                    peak[k] = juce::jmax (peak[k], avg[k]);
            }
        }

        if (mode != 0)
            newData = true;

        lastFrameTimeMs = nowMs();
        ++analysed;
    }

    return analysed;
}

template <typename FloatType>
bool FftAnalyserWorker<FloatType>::feedSilenceIfIdle()
{
    if ((mode & spectrumBit) == 0 || fftFifo.getNumReady() >= fftSize)
        return false;

    if (nowMs() - lastFrameTimeMs.load() <= (juce::int64) idleTimeoutMs.load())
        return false;

    return writeFftFifo (silence, 1, false);
}

template <typename FloatType>
void FftAnalyserWorker<FloatType>::work()
{
    while (! threadShouldExit())
    {
        analysePendingFrames();

        if (threadShouldExit())
            break;

        // Written silence goes straight back to the analysis; when there is no room for it
        // (or no block to write) wait as usual, so the loop never spins.
        if (feedSilenceIfIdle())
            continue;

        wait (100);
    }
}

template <typename FloatType>
FftAnalyser<FloatType>::FftAnalyser (int flags, double initialSampleRate)
    : SharedWorker<FftAnalyserWorker<FloatType>> (flags, initialSampleRate),
      mode (this->worker->mode),
      newData (this->worker->newData),
      lock (this->worker->lock),
      sampleRate (this->worker->sampleRate),
      fft (this->worker->fft),
      spectrum (this->worker->spectrum),
      peakSpectrum (this->worker->peakSpectrum),
      level (this->worker->level)
{
}

template class FftAnalyserWorker<float>;
template class FftAnalyser<float>;

} // namespace cmn
