/*
 * Sets up the FIFO pair and the work buffer that turn host blocks into fixed-length units, delayed
 * by exactly one unit.
 */
#include "engine/eq/FifoDelay.h"

FifoDelay::FifoDelay(int unitLength)
{
    prepare(unitLength);
}

void FifoDelay::reset()
{
    inputFifo.reset();
    outputFifo.reset();
    workBuffer.clear();
}

void FifoDelay::prepare(int unitLength)
{
    reset();
    unitSpec = hostSpec;
    unitSpec.maximumBlockSize = (juce::uint32) unitLength;

    if (workBuffer.getNumChannels() != (int) unitSpec.numChannels || workBuffer.getNumSamples() != unitLength)
    {
        workBuffer.setSize((int) unitSpec.numChannels, unitLength);
        workBuffer.clear();
    }

    // Each FIFO can hold a whole host block on top of one unit's backlog.
    const int capacity = (int) hostSpec.maximumBlockSize + unitLength;
    inputFifo.prepare((int) hostSpec.numChannels, capacity);
    outputFifo.prepare((int) hostSpec.numChannels, capacity);

    if (unitLength >= 2)
    {
        // This unit of silence is what makes the delay one unit; with units of one sample nothing
        // is primed.
        juce::AudioBuffer<float> silence(inputFifo.getNumChannels(), unitLength);
        silence.clear();
        inputFifo.push(silence, unitLength);
    }
}
