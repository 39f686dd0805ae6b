#pragma once

#include <JuceHeader.h>
#include <atomic>

#include "engine/analysers/AnalyzerChannel.h"
#include "engine/threads/WorkerStop.h"

namespace peq
{

/** The thread "in_out_fft_analyzer" of a PrePostFFTAnalyzer with everything its passes use.
    It outlives the analyser when a pass does not end in time. */
template <typename FloatType>
class InOutWorker : public cmn::WorkerThread
{
public:
    InOutWorker() : cmn::WorkerThread ("in_out_fft_analyzer") {}

    /** One analysis pass over the enabled channels (input, output, side); returns the number
        of frames analysed. */
    int runPass();

    AnalyzerChannel<FloatType> inputChannel { true };
    AnalyzerChannel<FloatType> outputChannel { false };
    AnalyzerChannel<FloatType> sideChannel { true };

    std::atomic<bool> active { false };
    std::atomic<bool> inEnabled { true };
    std::atomic<bool> outEnabled { true };
    std::atomic<bool> sideEnabled { false };

    juce::CriticalSection analyserLock;

private:
    void work() override;

    JUCE_DECLARE_NON_COPYABLE (InOutWorker)
};

/** Spectra of the equaliser's input (before the bands), output (after them) and side input,
    computed on the low-priority thread "in_out_fft_analyzer" while the equaliser display
    exists (active). The audio thread feeds the channels and wakes the thread. Going away, the
    analyser waits for a running pass at most cmn::workerStopTimeoutMs; one that takes longer
    ends by itself with what it uses. */
template <typename FloatType>
class PrePostFFTAnalyzer : public cmn::SharedWorker<InOutWorker<FloatType>>
{
public:
    PrePostFFTAnalyzer();

    /** Message thread: prepares the three channels (see AnalyzerChannel). */
    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Resets the three channels. */
    void resetChannels();

    /** Audio thread feeds: each pushes when active and its channel is enabled, under the
        analyser lock. When a switch or reset holds that lock (or the channel's structure
        lock) the block is skipped instead of waited for. */
    void pushInput (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept;
    void pushSide (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept;
    void pushOutput (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept;

    /** Audio thread: when active and any enabled channel holds a whole frame, wakes the thread.
        Returns whether it did. */
    bool notifyIfReady() noexcept;

    /** Message thread: resets the channel, then stores its switch. */
    void setInEnabled (bool shouldBeEnabled);
    void setOutEnabled (bool shouldBeEnabled);
    void setSideEnabled (bool shouldBeEnabled);

    /** One analysis pass over the enabled channels (input, output, side); returns the number
        of frames analysed. The thread runs it on every wake-up. */
    int runPass() { return this->worker->runPass(); }

    AnalyzerChannel<FloatType>& inputChannel;
    AnalyzerChannel<FloatType>& outputChannel;
    AnalyzerChannel<FloatType>& sideChannel;

    std::atomic<bool>& active;
    std::atomic<bool>& inEnabled;
    std::atomic<bool>& outEnabled;
    std::atomic<bool>& sideEnabled;

    juce::CriticalSection& analyserLock;

private:
    void push (AnalyzerChannel<FloatType>& channel, const std::atomic<bool>& enabled,
               const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept;
    void setEnabled (AnalyzerChannel<FloatType>& channel, std::atomic<bool>& flag, bool shouldBeEnabled);

    JUCE_DECLARE_NON_COPYABLE (PrePostFFTAnalyzer)
};

} // namespace peq
