#pragma once

#include <vector>

#include "engine/meters/MeterSnapshot.h"

namespace mtr
{

/** Display state of a level meter: released peak, peak hold, smoothed RMS with its hold, the
    running maxima and the over counts of up to six channels. */
struct MeterBallistics
{
    static constexpr int maxChannels = MeterSnapshot::maxChannels;
    static constexpr float floorDb = -113.0203f;
    /** The top of the range: a louder peak or level, and one that is not a finite number (an
        infinity or a NaN), enters the released peak and the RMS at it, an over from which the
        meter falls back as from any loud block. -inf dB reads as the floor. The highest peak
        and second level keep what was measured. */
    static constexpr float topDb = 24.0f;

    explicit MeterBallistics (int numChannels);

    /** Every dB value to the floor and the over counts to 0; the hold timers are kept. */
    void reset();

    /** One channel over dt seconds: peak and second level as linear magnitudes, level in dB.
        Values that are not finite numbers never reach the state (see topDb). */
    void update (int channel, int overs, float dt, float peakValue, float secondValue, float levelDb);

    int numChannels;
    int mode = 0;
    float peakReleaseTime = 3.0f;   // Tp
    float rmsTime = 0.6f;           // Tr, seconds
    float holdTime = 6.0f;          // H, seconds

    float peak[maxChannels], peakHold[maxChannels], rms[maxChannels], rmsHold[maxChannels];
    float peakMax[maxChannels], secondMax[maxChannels];
    float peakHoldTimer[maxChannels] {}, rmsHoldTimer[maxChannels] {};
    std::vector<int> overs;
};

} // namespace mtr
