#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>

#include "engine/analysers/AnalyzerChannel.h"
#include "engine/threads/WorkerStop.h"

namespace peq
{

/** The thread "conflict_analyzer" of a ConflictAnalyzer with everything its passes use. It
    outlives the analyser when a pass does not end in time. */
template <typename FloatType>
class ConflictWorker : public cmn::WorkerThread
{
public:
    static constexpr int numBins = 100;

    ConflictWorker() : cmn::WorkerThread ("conflict_analyzer") {}

    /** One pass: a frame of A and of B when available, then the curve from both display curves. */
    void runPass();
    /** The conflict curve from the current display curves of A and B. */
    void computeConflictCurve();

    AnalyzerChannel<FloatType> channelA { true };
    AnalyzerChannel<FloatType> channelB { true };

    std::atomic<float> strength { 0.375f };
    std::atomic<float> scale { 1.0f };
    std::atomic<bool> displayOpen { false };
    std::atomic<bool> conflictOn { false };
    std::atomic<bool> newData { false };

    std::array<float, numBins> conflictCurve {};
    juce::CriticalSection conflictLock;

private:
    void work() override;

    std::array<float, AnalyzerChannel<FloatType>::numDisplayPoints> curveA {}, curveB {};

    JUCE_DECLARE_NON_COPYABLE (ConflictWorker)
};

/** Marks where the equaliser's output (channel A) and its side input (channel B) overlap:
    the low-priority thread "conflict_analyzer" analyses both and derives a 100-bin conflict
    curve, about 1 where the weaker spectrum reaches 0 dB and 0 at a threshold set by the
    mean levels and the strength. It runs only while the display is open and the conflict
    view is on. Going away, the analyser waits for a running pass at most
    cmn::workerStopTimeoutMs; one that takes longer ends by itself with what it uses. */
template <typename FloatType>
class ConflictAnalyzer : public cmn::SharedWorker<ConflictWorker<FloatType>>
{
public:
    static constexpr int numBins = ConflictWorker<FloatType>::numBins;

    ConflictAnalyzer();

    /** Message thread: prepares both channels with the decay factor 0.95 and tilt 0. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Audio thread feeds (skipped while a preparation or reset holds the channel). */
    void pushA (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept;
    void pushB (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept;

    /** Audio thread: with the display open and the conflict view on, wakes the thread when
        both channels hold a whole frame. Returns whether it did. */
    bool notifyIfReady() noexcept;

    /** Message thread: runs the thread exactly while conflict on and display open, then resets
        both channels. A thread that does not stop in time is left to end after its pass (never
        killed), and its channels are left alone until it starts again. */
    void updateRunning();

    /** Display: copies the curve into channel 0 of the destination (made 1 x 100 when its
        length differs) and clears the new-data flags of the analyser and both channels. */
    void readAnalyserSnapshot (juce::AudioBuffer<FloatType>& destination);

    /** Clears the curve (no conflict anywhere) and flags it for the display: with the audio
        stopped no pass runs, and the bars would otherwise keep their last values. */
    void clearCurve();

    /** One pass: a frame of A and of B when available, then the curve from both display curves. */
    void runPass()              { this->worker->runPass(); }
    /** The conflict curve from the current display curves of A and B. */
    void computeConflictCurve() { this->worker->computeConflictCurve(); }

    AnalyzerChannel<FloatType>& channelA;
    AnalyzerChannel<FloatType>& channelB;

    std::atomic<float>& strength;
    std::atomic<float>& scale;       // kept for the display
    std::atomic<bool>& displayOpen;
    std::atomic<bool>& conflictOn;
    std::atomic<bool>& newData;

    std::array<float, numBins>& conflictCurve;
    juce::CriticalSection& conflictLock;

    JUCE_DECLARE_NON_COPYABLE (ConflictAnalyzer)
};

} // namespace peq
