/*
 * Keeps one dB level per channel, taken from the mean square of each analysed block and raised by
 * sineOffsetDb, so a full-scale sine reads 0 dB. No stored level is ever below floorDb.
 */
#include "engine/meters/MeterLevelCalculator.h"

namespace mtr
{

// A negative channel count gives an empty level list.
MeterLevelCalculator::MeterLevelCalculator (int numChannels, int length, double rate)
    : sampleRate (rate), blockLength (length), levels ((size_t) juce::jmax (0, numChannels), floorDb)
{
}

void MeterLevelCalculator::analyse (const juce::AudioBuffer<float>& block)
{
    const auto n = juce::jmin (blockLength, block.getNumSamples());

    for (int i = 0; i < (int) levels.size(); ++i)
    {
        auto levelDb = floorDb;

        if (i < block.getNumChannels() && ! block.hasBeenCleared() && n > 0)
        {
            const auto* x = block.getReadPointer (i);
            double sum = 0.0;
            for (int s = 0; s < n; ++s)
                sum += (double) (x[s] * x[s]);

            // The sum is divided by blockLength even when fewer samples were read. For example,
            // 2048 samples of 1.0 with blockLength 4096 give an RMS of 0.707, which is -3.01 dB
            // before the offset.
            const auto rms = (float) std::sqrt (sum / blockLength);
            levelDb = rms != 0.0f ? juce::jmax (20.0f * std::log10 (rms), floorDb) : floorDb;
        }

        levels[(size_t) i] = juce::jmax (levelDb + sineOffsetDb, floorDb);
    }
}

void MeterLevelCalculator::clear()
{
    std::fill (levels.begin(), levels.end(), floorDb);
}

float MeterLevelCalculator::getLevel (int channel) const noexcept
{
    // A channel out of range reads 0 dB, not the floor.
    return juce::isPositiveAndBelow (channel, (int) levels.size()) ? levels[(size_t) channel] : 0.0f;
}

} // namespace mtr
