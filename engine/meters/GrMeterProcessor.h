#pragma once

#include <JuceHeader.h>
#include <atomic>

#include "engine/meters/IMeterProcessor.h"

namespace mtr
{

/** Meter source of the gain-reduction bars, updated on the audio thread by the engine's output
    tap (no thread of its own). Values are dB of gain reduction: 0 means none. */
class GrMeterProcessor final : public IMeterProcessor
{
public:
    static constexpr int maxChannels = MeterSnapshot::maxChannels;
    /** The deepest reduction shown: a deeper one, -inf dB and NaN read as it. */
    static constexpr float deepestDb = -100.0f;

    GrMeterProcessor();
    ~GrMeterProcessor() = default;

    /** Stores the rate and channel count (the block size is not used) and clears the values. */
    void prepare (int numChannels, int blockSize, double sampleRate) override;
    int getNumChannels() override { return numChannels.load(); }
    /** One channel's ballistics with the gain reduction in value1 (dB); the caller holds
        meterLock. overs, value2 and value3 are not used. */
    void update (int channel, int overs, float seconds, float value1, float value2, float value3) override;
    void updateStereo (float, float, float) override {}
    void readState (MeterSnapshot& snapshot) override;
    float getLevel (int channel) override;

    /** Under meterLock: every value and hold timer back to 0. */
    void clearValues();

    double getSampleRate() const noexcept { return sampleRate.load(); }

    juce::CriticalSection meterLock;

private:
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> numChannels { 0 };
    float releaseTime = 1.0f;   // Tr
    float holdTime = 6.0f;      // H, seconds
    std::atomic<float> gr[maxChannels];
    float grHold[maxChannels] {};
    float holdTimer[maxChannels] {};

    JUCE_DECLARE_NON_COPYABLE (GrMeterProcessor)
};

/** Deletes a gain-reduction meter created with new. */
void destroyGrMeterProcessor (GrMeterProcessor* meter);

} // namespace mtr
