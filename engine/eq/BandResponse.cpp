/*
 * Multiplies the magnitudes of a band filter's active sections at each display-grid frequency and
 * caches them, with their dB levels, in the filter, but only when a design has been installed
 * since the last pass.
 */
#include "engine/eq/BandResponse.h"

#include "engine/analysers/DisplayFrequencyGrid.h"

#include <algorithm>
#include <cmath>

namespace peq
{
static_assert(BandFilter::responsePoints == (size_t) DisplayFrequencyGrid::numPoints,
              "the band responses are sampled on the display grid");

const std::array<double, BandFilter::responsePoints>& displayFrequencies()
{
    return DisplayFrequencyGrid::values();
}

void computeBandResponse(BandFilter& filter)
{
    constexpr size_t points = BandFilter::responsePoints;
    const juce::ScopedWriteLock responseGuard(filter.responseLock);
    // The read side of the design lock keeps a redesign from swapping coefficients or the sample
    // rate in the middle of the sweep.
    const juce::ScopedReadLock designGuard(filter.designLock);

    // Nothing is done unless the flag was set; clearing it here makes the next call return at
    // once.
    if (! filter.responseDirty.exchange(false))
        return;

    float* levels = filter.response.data();
    float* magnitudes = filter.response.data() + points;
    std::fill(magnitudes, magnitudes + points, 1.0f);

    const auto& freqs = displayFrequencies();
    const double sampleRate = filter.spec.sampleRate;
    const auto active = std::min(filter.numStages.load(), BandFilter::maxStages);
    for (size_t j = 0; j < active; ++j)
    {
        const auto& coefficients = *filter.stages[j].coefficients;
        for (size_t i = 0; i < points; ++i)
            magnitudes[i] *= (float) coefficients.getMagnitudeForFrequency(freqs[i], sampleRate);
    }

    // A magnitude of 0.5 gives about -6.02 dB; a zero magnitude, or anything below -240 dB, is
    // held at -240.
    for (size_t i = 0; i < points; ++i)
        levels[i] = magnitudes[i] > 0.0f ? std::max(20.0f * std::log10(magnitudes[i]), -240.0f) : -240.0f;

    // The sampled curve rarely hits a notch's zero: mark the grid point nearest the centre
    // (the grid has 799 intervals) as a deep dip.
    if (filter.type.load() == BandFilter::Notch && filter.order.load() >= 2)
    {
        // This inverts the grid formula: 1000 Hz gives 799 * ln(100) / ln(2200) ≈ 478.1, so point
        // 478; centres below 10 Hz or above 22 kHz fall outside the grid and are skipped.
        const double k = std::round(799.0 * std::log(filter.freq.load() / 10.0) / std::log(2200.0));
        if (k >= 0.0 && k <= 799.0)
        {
            const auto i = (size_t) k;
            const float old = levels[i];
            levels[i] = -90.0f;
            if (i < 799)
                levels[i + 1] = old - 90.0f - levels[i + 1];
        }
    }
}
} // namespace peq
