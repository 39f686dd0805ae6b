// Re-blocks an audio stream into units of a fixed length n with a fixed delay of one unit:
// the owner pushes each host block into inputFifo, takes whole units out into workBuffer,
// processes them, pushes them into outputFifo and pops the host block's length from it.
#pragma once

#include "engine/eq/AudioFifo.h"

class FifoDelay
{
public:
    explicit FifoDelay(int unitLength);

    // Sizes the FIFOs for hostSpec and units of n samples; for n >= 2 the input starts with
    // n samples of silence, so every sample leaves exactly n samples after it entered.
    void prepare(int unitLength);

    // Empties both FIFOs and clears the work buffer.
    void reset();

    juce::AudioBuffer<float> workBuffer;
    AudioFifo inputFifo;
    AudioFifo outputFifo;
    juce::dsp::ProcessSpec unitSpec { 44100.0, 441, 2 };
    juce::dsp::ProcessSpec hostSpec { 44100.0, 441, 2 }; // written by the owner before prepare

    JUCE_DECLARE_NON_COPYABLE(FifoDelay)
};
