/*
 * Feeds channels A and B from the audio thread and wakes a worker once both hold a frame. The
 * worker turns their display curves into a 100-bin conflict curve, which the display copies out
 * under conflictLock. The analyser's members are references into the shared worker, so the
 * analyser and a worker that outlives it use the same channels, flags and curve.
 */
#include "engine/analysers/ConflictAnalyzer.h"

namespace peq
{

template <typename FloatType>
ConflictAnalyzer<FloatType>::ConflictAnalyzer()
    : channelA (this->worker->channelA),
      channelB (this->worker->channelB),
      strength (this->worker->strength),
      scale (this->worker->scale),
      displayOpen (this->worker->displayOpen),
      conflictOn (this->worker->conflictOn),
      newData (this->worker->newData),
      conflictCurve (this->worker->conflictCurve),
      conflictLock (this->worker->conflictLock)
{
}

template <typename FloatType>
void ConflictAnalyzer<FloatType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    channelA.prepareAnalyzerChannel (spec);
    channelB.prepareAnalyzerChannel (spec);
}

template <typename FloatType>
void ConflictAnalyzer<FloatType>::pushA (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept
{
    channelA.tryPushAnalyzerChannel (buffer, numChannels);
}

template <typename FloatType>
void ConflictAnalyzer<FloatType>::pushB (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept
{
    channelB.tryPushAnalyzerChannel (buffer, numChannels);
}

template <typename FloatType>
bool ConflictAnalyzer<FloatType>::notifyIfReady() noexcept
{
    // A frame in only one channel does not wake the thread, because the curve needs both.
    if (! (displayOpen.load() && conflictOn.load() && channelA.hasFrameReady() && channelB.hasFrameReady()))
        return false;

    this->notify();
    return true;
}

template <typename FloatType>
void ConflictAnalyzer<FloatType>::updateRunning()
{
    // A thread still in a pass after the bounded wait (stopping, or an earlier one when
    // starting) may be using the channels: their reset waits for the next call.
    if (conflictOn.load() && displayOpen.load())
    {
        if (! cmn::startWorker (*this->worker, juce::Thread::Priority::low))
            return;
    }
    else if (! cmn::stopWorkerWithin (*this->worker))
    {
        return;
    }

    resetAnalyzerChannel (channelA);
    resetAnalyzerChannel (channelB);
}

template <typename FloatType>
void ConflictAnalyzer<FloatType>::readAnalyserSnapshot (juce::AudioBuffer<FloatType>& destination)
{
    // The lock keeps a pass from rewriting the curve halfway through the copy.
    const juce::ScopedLock sl (conflictLock);

    if (destination.getNumSamples() != numBins)
        destination.setSize (1, numBins);

    destination.copyFrom (0, 0, conflictCurve.data(), numBins);
    // All three flags are cleared, so the display sees nothing new until the next pass or
    // clearCurve sets newData again.
    channelA.newData = false;
    channelB.newData = false;
    newData = false;
}

template <typename FloatType>
void ConflictAnalyzer<FloatType>::clearCurve()
{
    const juce::ScopedLock sl (conflictLock);
    conflictCurve.fill (0.0f);
    newData = true;
}

template <typename FloatType>
void ConflictWorker<FloatType>::computeConflictCurve()
{
    constexpr int numPoints = AnalyzerChannel<FloatType>::numDisplayPoints;

    // The curves are copied under their result locks: a reset from the message thread may
    // rewrite them while this thread runs.
    {
        const juce::ScopedLock la (channelA.resultLock);
        std::copy (channelA.displayCurve.begin(), channelA.displayCurve.end(), curveA.begin());
    }
    {
        const juce::ScopedLock lb (channelB.resultLock);
        std::copy (channelB.displayCurve.begin(), channelB.displayCurve.end(), curveB.begin());
    }

    // These means over every display point only set the threshold; each bin below uses its own
    // four-point average.
    float sumA = 0.0f, sumB = 0.0f;
    for (int i = 0; i < numPoints; ++i)
    {
        sumA += curveA[(size_t) i];
        sumB += curveB[(size_t) i];
    }
    const auto meanA = sumA / (float) numPoints;
    const auto meanB = sumB / (float) numPoints;
    const auto s = strength.load();

    // The channel locks are already released here, so this thread never holds two of these locks
    // at once.
    const juce::ScopedLock sl (conflictLock);

    // Threshold d below the mean levels; v = 0 at d, 1 at +0.001 dB.
    const auto d = juce::jmin (0.0f, (meanA + meanB) * s);
    const auto e = 0.001f - d;

    for (int k = 0; k < numBins; ++k)
    {
        float a = 0.0f, b = 0.0f;
        // Bin k averages display points 4k to 4k + 3.
        for (int i = 4 * k; i < 4 * k + 4; ++i)
        {
            a += curveA[(size_t) i];
            b += curveB[(size_t) i];
        }
        a *= 0.25f;
        b *= 0.25f;

        // Example: means -60 and -40 dB with strength 0.375 give d = -37.5 and e = 37.501. Bin
        // levels -10 and -20 then give c = -20 and v = 17.5 / 37.501 ≈ 0.47.
        const auto c = juce::jmin (0.001f, juce::jmin (b, a));
        const auto v = (c - d) / e;
        // The old value decays by 2% per pass, so peaks fade instead of dropping. A level below d
        // gives a negative v, so only the decay applies.
        conflictCurve[(size_t) k] = juce::jmax (v, 0.98f * conflictCurve[(size_t) k]);
    }

    // In-place smoothing in increasing order: the left neighbour is already smoothed.
    for (int k = 1; k < numBins - 1; ++k)
        conflictCurve[(size_t) k] = 0.75f * conflictCurve[(size_t) k]
                                  + 0.125f * (conflictCurve[(size_t) k - 1] + conflictCurve[(size_t) k + 1]);

    // Set while conflictLock is still held, so a reader holding the lock sees the flag together
    // with the finished curve.
    newData = true;
}

template <typename FloatType>
void ConflictWorker<FloatType>::runPass()
{
    channelA.processAnalyzerChannel();
    channelB.processAnalyzerChannel();
    computeConflictCurve();
}

template <typename FloatType>
void ConflictWorker<FloatType>::work()
{
    while (! threadShouldExit())
    {
        runPass();
        // A notify that arrives during a pass stays signalled, so this wait returns at once and
        // that frame is still processed.
        wait (-1);
    }
}

template class ConflictWorker<float>;
template class ConflictAnalyzer<float>;

} // namespace peq
