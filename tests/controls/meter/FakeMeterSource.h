#pragma once
// A meter source whose channel count and values the test sets; it can also hold back its
// state, like a level meter that was never prepared.
#include "engine/meters/IMeterProcessor.h"

namespace meter_test
{
struct FakeMeterSource : mtr::IMeterProcessor
{
    explicit FakeMeterSource (int numChannels, bool gainReduction = false) : channels (numChannels)
    {
        isGainReduction = gainReduction;
    }

    void prepare (int, int, double) override {}
    int getNumChannels() override { return channels; }
    void update (int, int, float, float, float, float) override {}
    void updateStereo (float, float, float) override {}
    float getLevel (int) override { return 0.0f; }

    void readState (mtr::MeterSnapshot& s) override
    {
        ++reads;
        if (writes)
            s = state;
    }

    void set (int channel, float loudness, float loudnessHold, float peak, float peakHold)
    {
        state.rms[channel] = loudness;
        state.rmsHold[channel] = loudnessHold;
        state.peak[channel] = peak;
        state.peakHold[channel] = peakHold;
    }

    int channels;
    bool writes = true;
    int reads = 0;
    mtr::MeterSnapshot state;
};
} // namespace meter_test
