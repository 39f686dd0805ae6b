#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <memory>

#include "engine/meters/IMeterProcessor.h"
#include "engine/meters/MeterBallistics.h"
#include "engine/meters/MeterLevelCalculator.h"

namespace mtr
{

/** Level meter of a signal: the audio thread copies blocks into a lock-free FIFO, the meter's
    own thread "meter_calc" measures 4096 samples at a time and runs the ballistics, and the
    display polls the result through readState. The meter thread looks at the FIFO four times
    per block's worth of audio, so the audio thread normally never has to wake it. */
template <typename FloatType>
class MeterProcessor : public IMeterProcessor, public juce::Thread
{
public:
    static constexpr int analysisBlockSize = 4096;
    static constexpr float floorDb = MeterBallistics::floorDb;

    MeterProcessor();
    ~MeterProcessor() override;

    /** Message thread. The block-size argument is not used: the meter always measures blocks of
        4096 samples. A running meter thread is stopped before any buffer is resized. */
    void prepare (int numChannels, int blockSize, double sampleRate) override;
    int getNumChannels() override { return numChannels.load(); }
    void update (int channel, int overs, float seconds, float peak, float second, float levelDb) override;
    void updateStereo (float seconds, float value1, float value2) override;
    void readState (MeterSnapshot& snapshot) override;
    float getLevel (int channel) override;

    /** Message thread: stops the meter thread, clears the FIFO and the level state. False when
        the thread did not end in time: it is left asked to exit (never killed) and the state
        it works on is left to it; the next prepare waits for it. */
    bool stop();

    /** Audio thread: copies the block into the FIFO (dropped whole when it does not fit). */
    void pushMeterFifo (const juce::AudioBuffer<FloatType>& buffer, int channels) noexcept;
    /** Audio thread: wakes the meter thread early when it has fallen two analysis blocks
        behind (it polls the FIFO on its own otherwise). */
    void notifyIfBlockReady() noexcept;

    int getNumQueued() const noexcept;
    bool isPrepared() const noexcept { return prepared.load(); }
    float getSampleRate() const noexcept { return sampleRate.load(); }

    /** Reads one block from the FIFO and measures it when a whole block is queued; returns
        whether it did. Called by the meter thread. */
    bool analyseNextBlock();

    void run() override;

    /** Guards the ballistics state and the level calculator. */
    juce::CriticalSection meterLock;

private:
    void readBlock();
    void analyseBlock();

    std::atomic<bool> prepared { false };
    int fifoSize = 96000;
    std::atomic<int> readIndex { 0 }, writeIndex { 0 };
    juce::AudioBuffer<FloatType> fifo;
    FloatType* const* fifoChannels = nullptr;
    int fifoChannelCount = 0;
    juce::AudioBuffer<FloatType> blockBuffer;
    std::atomic<float> sampleRate { 0.0f };
    std::atomic<int> numChannels { 1 };
    int blockSize = 2048;
    std::atomic<int> pollIntervalMs { 20 };

    std::unique_ptr<MeterLevelCalculator> loudness;
    std::unique_ptr<MeterBallistics> ballistics;

    float blockPeak[MeterSnapshot::maxChannels] {};
    float blockLevel[MeterSnapshot::maxChannels] {};
    float blockSecond[MeterSnapshot::maxChannels] {};
    int blockOvers[MeterSnapshot::maxChannels] {};
    float lastSeconds = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (MeterProcessor)
};

} // namespace mtr
