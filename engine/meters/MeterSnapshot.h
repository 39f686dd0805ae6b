#pragma once

namespace mtr
{

/** Display values of a meter source, filled by IMeterProcessor::readState. All levels in dB. */
struct MeterSnapshot
{
    static constexpr int maxChannels = 6;

    int numChannels = 0;
    int mode = 0;                        // 0: one set of values per channel
    float rms[maxChannels] {};           // smoothed RMS level
    float rmsHold[maxChannels] {};
    float peak[maxChannels] {};          // released peak (gain reduction in gain-reduction meters)
    float peakHold[maxChannels] {};
    float peakMax[maxChannels] {};       // highest peak since the last reset
    float secondMax[maxChannels] {};     // highest second level since the last reset
    int overs[maxChannels] {};           // samples above 0.9999 since the last reset
};

} // namespace mtr
