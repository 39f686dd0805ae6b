/*
 * Feeds three analyser channels (input, output, side) from the audio thread and analyses them on a
 * worker woken when any enabled channel holds a frame. The audio side only tries analyserLock and
 * skips a block rather than block. The message thread takes the lock fully to reset a channel and
 * flip its switch, so a reset never overlaps a push. The members are references into the shared
 * worker, which may outlive the analyser.
 */
#include "engine/analysers/PrePostFFTAnalyzer.h"

namespace peq
{

template <typename FloatType>
PrePostFFTAnalyzer<FloatType>::PrePostFFTAnalyzer()
    : inputChannel (this->worker->inputChannel),
      outputChannel (this->worker->outputChannel),
      sideChannel (this->worker->sideChannel),
      active (this->worker->active),
      inEnabled (this->worker->inEnabled),
      outEnabled (this->worker->outEnabled),
      sideEnabled (this->worker->sideEnabled),
      analyserLock (this->worker->analyserLock)
{
}

template <typename FloatType>
void PrePostFFTAnalyzer<FloatType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    inputChannel.prepareAnalyzerChannel (spec);
    outputChannel.prepareAnalyzerChannel (spec);
    sideChannel.prepareAnalyzerChannel (spec);
}

template <typename FloatType>
void PrePostFFTAnalyzer<FloatType>::resetChannels()
{
    resetAnalyzerChannel (inputChannel);
    resetAnalyzerChannel (outputChannel);
    resetAnalyzerChannel (sideChannel);
}

template <typename FloatType>
void PrePostFFTAnalyzer<FloatType>::push (AnalyzerChannel<FloatType>& channel, const std::atomic<bool>& enabled,
                                          const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept
{
    // Cheap early out while the display is closed or the channel is off; the flags are read
    // again under the lock, since a switch resets the channel under it before storing them.
    if (! active.load() || ! enabled.load())
        return;

    const juce::ScopedTryLock sl (analyserLock);
    if (sl.isLocked() && active.load() && enabled.load())
        channel.tryPushAnalyzerChannel (buffer, numChannels);
}

template <typename FloatType>
void PrePostFFTAnalyzer<FloatType>::pushInput (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept
{
    push (inputChannel, inEnabled, buffer, numChannels);
}

template <typename FloatType>
void PrePostFFTAnalyzer<FloatType>::pushSide (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept
{
    push (sideChannel, sideEnabled, buffer, numChannels);
}

template <typename FloatType>
void PrePostFFTAnalyzer<FloatType>::pushOutput (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept
{
    push (outputChannel, outEnabled, buffer, numChannels);
}

template <typename FloatType>
bool PrePostFFTAnalyzer<FloatType>::notifyIfReady() noexcept
{
    if (! active.load())
        return false;

    // While a switch holds the lock there is no wake-up; a frame left waiting can only be noticed
    // by a later call.
    const juce::ScopedTryLock sl (analyserLock);
    if (! sl.isLocked())
        return false;

    // One enabled channel with a frame is enough; a disabled channel is ignored even when it holds
    // one.
    const auto ready = (inEnabled.load() && inputChannel.hasFrameReady())
                    || (outEnabled.load() && outputChannel.hasFrameReady())
                    || (sideEnabled.load() && sideChannel.hasFrameReady());
    if (ready)
        this->notify();
    return ready;
}

template <typename FloatType>
void PrePostFFTAnalyzer<FloatType>::setEnabled (AnalyzerChannel<FloatType>& channel, std::atomic<bool>& flag,
                                                bool shouldBeEnabled)
{
    // Taken fully, not tried, so the switch waits for a push in progress to finish.
    const juce::ScopedLock sl (analyserLock);
    // The reset comes before the new flag, so a channel switched on starts empty instead of
    // resuming data from before it was off.
    resetAnalyzerChannel (channel);
    flag = shouldBeEnabled;
}

template <typename FloatType>
void PrePostFFTAnalyzer<FloatType>::setInEnabled (bool e)   { setEnabled (inputChannel, inEnabled, e); }
template <typename FloatType>
void PrePostFFTAnalyzer<FloatType>::setOutEnabled (bool e)  { setEnabled (outputChannel, outEnabled, e); }
template <typename FloatType>
void PrePostFFTAnalyzer<FloatType>::setSideEnabled (bool e) { setEnabled (sideChannel, sideEnabled, e); }

template <typename FloatType>
int InOutWorker<FloatType>::runPass()
{
    int frames = 0;
    // Each channel adds 1 when processAnalyzerChannel returns true, so with all three enabled and
    // ready the result is 3.
    if (inEnabled.load())   frames += inputChannel.processAnalyzerChannel() ? 1 : 0;
    if (outEnabled.load())  frames += outputChannel.processAnalyzerChannel() ? 1 : 0;
    if (sideEnabled.load()) frames += sideChannel.processAnalyzerChannel() ? 1 : 0;
    return frames;
}

template <typename FloatType>
void InOutWorker<FloatType>::work()
{
    while (! threadShouldExit())
    {
        // The count is dropped here. A notify sent during the pass makes the following wait return
        // at once.
        runPass();
        wait (-1);
    }
}

template class InOutWorker<float>;
template class PrePostFFTAnalyzer<float>;

} // namespace peq
