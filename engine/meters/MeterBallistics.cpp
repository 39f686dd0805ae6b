#include "engine/meters/MeterBallistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mtr
{

namespace
{
    // False for infinities and NaNs (every comparison with a NaN is false).
    bool isFiniteLevel (float value)
    {
        return std::abs (value) <= std::numeric_limits<float>::max();
    }

    // The measured level of a magnitude; one that is not a finite number reads as the top.
    float toMeterDb (float magnitude)
    {
        if (! isFiniteLevel (magnitude))
            return MeterBallistics::topDb;

        return magnitude != 0.0f ? std::max (20.0f * std::log10 (std::abs (magnitude)), MeterBallistics::floorDb)
                                 : MeterBallistics::floorDb;
    }
}

MeterBallistics::MeterBallistics (int channels) : numChannels (channels)
{
    overs.reserve (maxChannels);
    reset();
}

void MeterBallistics::reset()
{
    for (int c = 0; c < maxChannels; ++c)
        peak[c] = peakHold[c] = rms[c] = rmsHold[c] = peakMax[c] = secondMax[c] = floorDb;

    std::fill (overs.begin(), overs.end(), 0);
}

void MeterBallistics::update (int c, int newOvers, float dt, float peakValue, float secondValue, float levelDb)
{
    if (c < 0 || c >= maxChannels)
        return;

    const auto measuredPeakDb = toMeterDb (peakValue);
    const auto secondDb = toMeterDb (secondValue);

    // A level that is not a finite number would stay in the smoothed state for good.
    if (! isFiniteLevel (levelDb))
        levelDb = levelDb < 0.0f ? floorDb : topDb;

    peakMax[c] = std::max (peakMax[c], measuredPeakDb);
    secondMax[c] = std::max (secondMax[c], secondDb);

    // The released peak and the RMS fall back at their own pace: from anything above the top
    // (one sample of 1e30 is +600 dB) that would take half a minute, so they start at the top.
    const auto peakDb = std::min (measuredPeakDb, topDb);
    levelDb = std::min (levelDb, topDb);

    // Released peak: rises at once, falls 78 / (1.5 Tp) dB per second.
    peak[c] = peakDb >= peak[c] ? peakDb : std::max (peakDb, peak[c] - 78.0f * dt / (1.5f * peakReleaseTime));

    // Peak hold: kept for H seconds, then falls 26/3 dB per second.
    const auto p = std::min (peakDb, 0.0f);
    if (p >= peakHold[c])
    {
        peakHold[c] = p;
        peakHoldTimer[c] = 0.0f;
    }
    else
    {
        peakHoldTimer[c] += dt;
        if (peakHoldTimer[c] >= holdTime)
            peakHold[c] = std::max (p, peakHold[c] - 26.0f * dt / 3.0f);
    }

    // RMS: exponential approach leaving 1 % of a step after Tr seconds.
    if (levelDb != rms[c])
        rms[c] = levelDb + (rms[c] - levelDb) * std::pow (0.01f, dt / rmsTime);

    const auto r = std::min (rms[c], 0.0f);
    float candidate;
    if (r >= rmsHold[c])
    {
        candidate = r;
        rmsHoldTimer[c] = 0.0f;
    }
    else
    {
        rmsHoldTimer[c] += dt;
        if (rmsHoldTimer[c] < holdTime)
            candidate = rmsHold[c];
        else
            candidate = r > rmsHold[c] - 26.0f * dt / 3.0f ? r : floorDb;
    }
    rmsHold[c] = peakHold[c] > candidate ? candidate : floorDb;

    if ((int) overs.size() <= c)
        overs.resize ((size_t) c + 1, 0);
    overs[(size_t) c] += newOvers;
}

} // namespace mtr
