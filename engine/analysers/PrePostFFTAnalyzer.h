#pragma once

#include <JuceHeader.h>
#include <atomic>

#include "engine/analysers/AnalyzerChannel.h"

namespace peq
{

/** Spectra of the equaliser's input (before the bands), output (after them) and side input,
    computed on the low-priority thread "in_out_fft_analyzer" while the equaliser display
    exists (active). The audio thread feeds the channels and wakes the thread. */
template <typename FloatType>
class PrePostFFTAnalyzer : private juce::Thread
{
public:
    PrePostFFTAnalyzer();
    ~PrePostFFTAnalyzer() override;

    using juce::Thread::startThread;
    using juce::Thread::stopThread;
    using juce::Thread::isThreadRunning;
    using juce::Thread::signalThreadShouldExit;
    using juce::Thread::threadShouldExit;
    using juce::Thread::waitForThreadToExit;
    using juce::Thread::notify;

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
    void run() override;
    void push (AnalyzerChannel<FloatType>& channel, const std::atomic<bool>& enabled,
               const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept;
    void setEnabled (AnalyzerChannel<FloatType>& channel, std::atomic<bool>& flag, bool shouldBeEnabled);

    JUCE_DECLARE_NON_COPYABLE (PrePostFFTAnalyzer)
};

} // namespace peq
