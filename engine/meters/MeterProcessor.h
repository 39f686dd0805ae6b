#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <memory>

#include "engine/meters/IMeterProcessor.h"
#include "engine/meters/MeterBallistics.h"
#include "engine/meters/MeterLevelCalculator.h"
#include "engine/threads/WorkerStop.h"

namespace mtr
{

/** A level meter's state and its thread "meter_calc" (see MeterProcessor, which owns it). It
    outlives the meter when a pass does not end in time. */
template <typename FloatType>
class MeterWorker : public cmn::WorkerThread
{
public:
    static constexpr int analysisBlockSize = 4096;
    static constexpr float floorDb = MeterBallistics::floorDb;

    MeterWorker();

    /** Message thread. The block-size argument is not used: the meter always measures blocks of
        4096 samples. A running meter thread is stopped before any buffer is resized; false
        (and the meter left unprepared) when it did not end in time. */
    bool prepare (int numChannels, int blockSize, double sampleRate);
    int getNumChannels() const noexcept { return numChannels.load(); }
    void update (int channel, int overs, float seconds, float peak, float second, float levelDb);
    void updateStereo (float seconds, float value1, float value2);
    void readState (MeterSnapshot& snapshot);
    float getLevel (int channel);

    /** Message thread: stops the meter thread, clears the FIFO and the level state. False when
        the thread did not end in time: it is left asked to exit (never killed) and the state
        it works on is left to it; the next prepare gives it another bounded wait. */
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

    /** Guards the ballistics state and the level calculator. */
    juce::CriticalSection meterLock;

private:
    void work() override;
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

    JUCE_DECLARE_NON_COPYABLE (MeterWorker)
};

/** Level meter of a signal: the audio thread copies blocks into a lock-free FIFO, the meter's
    own thread "meter_calc" measures 4096 samples at a time and runs the ballistics, and the
    display polls the result through readState. The meter thread looks at the FIFO four times
    per block's worth of audio, so the audio thread normally never has to wake it. Going away,
    the meter waits for a running pass at most cmn::workerStopTimeoutMs; one that takes longer
    ends by itself with what it uses. */
template <typename FloatType>
class MeterProcessor : public IMeterProcessor, public cmn::SharedWorker<MeterWorker<FloatType>>
{
public:
    static constexpr int analysisBlockSize = MeterWorker<FloatType>::analysisBlockSize;
    static constexpr float floorDb = MeterWorker<FloatType>::floorDb;

    MeterProcessor();

    /** Message thread. The block-size argument is not used: the meter always measures blocks of
        4096 samples. A running meter thread is stopped first; when it does not end in time the
        meter stays unprepared (it shows its cleared state and takes no blocks) until the next
        preparation. */
    void prepare (int numChannels, int blockSize, double sampleRate) override;
    int getNumChannels() override { return this->worker->getNumChannels(); }
    void update (int channel, int overs, float seconds, float peak, float second, float levelDb) override;
    void updateStereo (float seconds, float value1, float value2) override;
    void readState (MeterSnapshot& snapshot) override;
    float getLevel (int channel) override;

    /** See MeterWorker::stop. */
    bool stop() { return this->worker->stop(); }

    /** Audio thread: copies the block into the FIFO (dropped whole when it does not fit). */
    void pushMeterFifo (const juce::AudioBuffer<FloatType>& buffer, int channels) noexcept { this->worker->pushMeterFifo (buffer, channels); }
    /** Audio thread: wakes the meter thread early when it has fallen two analysis blocks
        behind (it polls the FIFO on its own otherwise). */
    void notifyIfBlockReady() noexcept { this->worker->notifyIfBlockReady(); }

    int getNumQueued() const noexcept { return this->worker->getNumQueued(); }
    bool isPrepared() const noexcept { return this->worker->isPrepared(); }
    float getSampleRate() const noexcept { return this->worker->getSampleRate(); }

    /** Reads one block from the FIFO and measures it when a whole block is queued; returns
        whether it did. Called by the meter thread; tests whose meter thread is stopped call it
        by hand. */
    bool analyseNextBlock() { return this->worker->analyseNextBlock(); }

    /** Guards the ballistics state and the level calculator. */
    juce::CriticalSection& meterLock;

    JUCE_DECLARE_NON_COPYABLE (MeterProcessor)
};

} // namespace mtr
