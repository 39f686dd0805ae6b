#pragma once

#include <JuceHeader.h>
#include <vector>

namespace mtr
{

/** Block RMS level of each channel in dB, offset so that a full-scale sine reads 0 dB. */
class MeterLevelCalculator
{
public:
    static constexpr float floorDb = -113.0203f;
    static constexpr float sineOffsetDb = 3.0103f;   // 20 log10 sqrt (2)

    MeterLevelCalculator (int numChannels, int blockLength, double sampleRate);

    /** Measures the first blockLength samples of each channel; a buffer marked clear and a
        missing channel read the floor. */
    void analyse (const juce::AudioBuffer<float>& block);

    /** Every level back to the floor. */
    void clear();

    float getLevel (int channel) const noexcept;
    int getNumChannels() const noexcept { return (int) levels.size(); }

private:
    double sampleRate;
    int blockLength;
    std::vector<float> levels;
};

} // namespace mtr
