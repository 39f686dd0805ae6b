// The audio callback of SorvaneProcessor and the bus layouts it accepts.
#include "product/processor/SorvaneProcessor.h"

namespace
{
// Fills every channel of destination: channel c copies source channel firstSourceChannel + c when
// c is below sourceChannels and that source channel exists, and is cleared otherwise. For example,
// with a 2-channel destination, a 3-channel source, firstSourceChannel 2 and sourceChannels 2,
// channel 0 takes source channel 2 and channel 1 is cleared.
void copyChannels(juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source, int firstSourceChannel,
                  int sourceChannels, int numSamples)
{
    for (int channel = 0; channel < destination.getNumChannels(); ++channel)
    {
        if (channel < sourceChannels && firstSourceChannel + channel < source.getNumChannels())
            destination.copyFrom(channel, 0, source, firstSourceChannel + channel, 0, numSamples);
        else
            destination.clear(channel, 0, numSamples);
    }
}

void clearIfNeeded(juce::AudioBuffer<float>& buffer)
{
    // A buffer already flagged as cleared is left as it is, so silent memory is not rewritten on
    // every block.
    if (! buffer.hasBeenCleared())
        buffer.clear();
}
} // namespace

// Two input shapes are accepted, each with a stereo main output. The first is a stereo main input
// whose second input bus is absent, disabled or stereo. The second is a four-channel main input
// with no active second bus. Mono and every other main size are rejected by the last check.
bool SorvaneProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    if (layout.inputBuses.isEmpty() || layout.getMainInputChannels() < 1)
        return false;
    if (layout.outputBuses.isEmpty() || layout.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto main = layout.getMainInputChannelSet();
    // An absent second bus and a disabled one count alike.
    const bool sideMissing = layout.inputBuses.size() < 2 || layout.inputBuses[1].isDisabled();

    if (main == juce::AudioChannelSet::stereo())
        return sideMissing || layout.inputBuses[1] == juce::AudioChannelSet::stereo();

    return main.size() == 4 && sideMissing;
}

// Fills mainBuffer and sideChainBuffer from inputCopy, which processBlock fills just before this
// call. With a stereo main bus, the key reads the second bus only when the external side chain is
// on and that bus is enabled and stereo. Otherwise the key repeats the main pair, so the
// compressor keys on its own input. With four main channels, 0-1 are the main pair and 2-3 the
// external key. Any other layout leaves both buffers silent.
void SorvaneProcessor::routeInput(int numSamples, bool externalSideChain)
{
    const auto* mainBus = getBus(true, 0);
    const auto mainLayout = mainBus != nullptr ? mainBus->getCurrentLayout() : juce::AudioChannelSet::disabled();

    if (mainLayout == juce::AudioChannelSet::stereo())
    {
        // This is the host buffer's index for the main bus's first channel, which need not be 0.
        const int mainOffset = getChannelIndexInProcessBlockBuffer(true, 0, 0);
        copyChannels(mainBuffer, inputCopy, mainOffset, 2, numSamples);

        const auto* sideBus = getBus(true, 1);
        if (externalSideChain && sideBus != nullptr && sideBus->isEnabled()
            && sideBus->getCurrentLayout() == juce::AudioChannelSet::stereo())
            copyChannels(sideChainBuffer, inputCopy, getChannelIndexInProcessBlockBuffer(true, 1, 0), 2, numSamples);
        else
            copyChannels(sideChainBuffer, inputCopy, mainOffset, 2, numSamples);
    }
    else if (mainLayout.size() == 4)
    {
        copyChannels(mainBuffer, inputCopy, 0, 2, numSamples);
        // With the external side chain off, the key is channels 0-1, the main pair itself.
        copyChannels(sideChainBuffer, inputCopy, externalSideChain ? 2 : 0, 2, numSamples);
    }
    else
    {
        clearIfNeeded(mainBuffer);
        clearIfNeeded(sideChainBuffer);
    }
}

// Returns false and touches nothing unless the main bus is stereo, starts at host channel 0 and
// the buffer has at least 2 channels. processBlock then takes the copy path instead. On true, only
// sideChainBuffer has been filled.
bool SorvaneProcessor::routeInPlace(juce::AudioBuffer<float>& buffer, int numSamples, bool externalSideChain)
{
    // The usual case: a stereo main bus at the start of the host's buffer. The main pair is
    // then processed where it lies and only the side chain needs a buffer of its own.
    const auto* mainBus = getBus(true, 0);
    if (mainBus == nullptr || mainBus->getCurrentLayout() != juce::AudioChannelSet::stereo()
        || buffer.getNumChannels() < 2 || getChannelIndexInProcessBlockBuffer(true, 0, 0) != 0)
        return false;

    // Offset 0 makes the key a copy of the main pair.
    int sideOffset = 0;
    const auto* sideBus = getBus(true, 1);
    if (externalSideChain && sideBus != nullptr && sideBus->isEnabled()
        && sideBus->getCurrentLayout() == juce::AudioChannelSet::stereo())
        sideOffset = getChannelIndexInProcessBlockBuffer(true, 1, 0);

    // The key is copied out before processing, because the engine then overwrites channels 0-1 of
    // the host buffer.
    copyChannels(sideChainBuffer, buffer, sideOffset, 2, numSamples);
    return true;
}

void SorvaneProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    // An empty block returns with the host buffer untouched.
    if (numSamples == 0 || numChannels == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    pullRampTargets();

    // Output channels with no matching input channel are cleared, because the host may leave
    // arbitrary data in them.
    for (int channel = getTotalNumInputChannels(); channel < juce::jmin(numChannels, getTotalNumOutputChannels()); ++channel)
        buffer.clear(channel, 0, numSamples);

    // The block buffers are allocated in preparation for the announced maximum block size, so
    // these resizes only change the working size; a host that sends a larger block gets a new
    // allocation here.
    if (mainBuffer.getNumSamples() != numSamples || mainBuffer.getNumChannels() != 2)
        mainBuffer.setSize(2, numSamples, false, false, true);
    if (sideChainBuffer.getNumSamples() != numSamples || sideChainBuffer.getNumChannels() != 2)
        sideChainBuffer.setSize(2, numSamples, false, false, true);

    // JUCE sets createInstance only in a standalone application build, so there the external side
    // chain is always off, whatever the parameter says.
    const bool standalone = juce::JUCEApplicationBase::createInstance != nullptr;
    const bool externalSideChain = ! standalone && externalSideChainParameter != nullptr
                                   && externalSideChainParameter->load() > 0.5f;

    // The main pair: the first two channels of the host's buffer, or (for other layouts) the
    // block buffer it is routed into from a copy of the input.
    juce::AudioBuffer<float>* main = &mainBuffer;
    // These wrap host channels 0 and 1 without copying, so processing through inPlace writes
    // straight into the host buffer. A mono buffer wraps only channel 0.
    float* hostPair[] { buffer.getWritePointer(0), numChannels >= 2 ? buffer.getWritePointer(1) : nullptr };
    juce::AudioBuffer<float> inPlace(hostPair, numChannels >= 2 ? 2 : 1, numSamples);

    // The input gain goes onto the host buffer before routing, so the main pair, the key and the
    // dry copy all carry it.
    if (inLevelRamp != nullptr)
        inLevelRamp->ramp.applyGain(buffer, numSamples);

    if (routeInPlace(buffer, numSamples, externalSideChain))
    {
        main = &inPlace;
    }
    else
    {
        // inputCopy only grows, and it keeps at least 2 channels so that routeInput's stereo reads
        // have room.
        if (inputCopy.getNumSamples() < numSamples || inputCopy.getNumChannels() < numChannels)
            inputCopy.setSize(juce::jmax(2, numChannels), numSamples, false, false, true);
        // Channels past numChannels are not overwritten by the copy below, so clearing first keeps
        // them silent.
        clearIfNeeded(inputCopy);
        for (int channel = 0; channel < juce::jmin(numChannels, inputCopy.getNumChannels()); ++channel)
            inputCopy.copyFrom(channel, 0, buffer, channel, 0, numSamples);
        routeInput(numSamples, externalSideChain);
    }

    // The dry signal is taken after the input gain and routing but before the engine, and the mix
    // and bypass stages use it later.
    if (dryBuffer.getNumSamples() != numSamples || dryBuffer.getNumChannels() != 2)
        dryBuffer.setSize(2, numSamples, false, false, true);
    for (int channel = 0; channel < 2; ++channel)
        dryBuffer.copyFrom(channel, 0, *main, channel, 0, numSamples);

    const bool rateSupported = sampleRateSupported.load();
    // At an unsupported rate the engine is skipped below too, so the wet path stays silent.
    if (! rateSupported)
        clearIfNeeded(*main);

    // A host-bypassed block still runs the engine (with a silent detector, so its meters fall
    // back) but outputs the dry signal.
    const bool bypassedByHost = hostBypassed;
    if (bypassedByHost)
        clearIfNeeded(sideChainBuffer);

    // The engine is chosen by the easy ramp's target, not its current value, so a switch takes
    // effect on the very next block.
    const bool easy = easyPowerRamp != nullptr && easyPowerRamp->ramp.getTargetValue() > 0.0f;
    auto* engine = easy ? easyEngine.get() : normalEngine.get();

    // The bypass ramp moves towards 0 when the bypass parameter is on and towards 1 otherwise. A
    // current value of 0 means fully bypassed.
    bypassRamp.setTargetValue(bypassValue != nullptr && bypassValue->load() > 0.5f ? 0.0f : 1.0f);

    if (bypassRamp.getCurrentValue() <= 0.0f)
        clearIfNeeded(sideChainBuffer);

    {
        // applyParameter takes this same lock, so the engine's settings cannot change partway
        // through a block.
        const juce::ScopedLock lock(processorLock);
        if (rateSupported && engine != nullptr)
            engine->process(*main, sideChainBuffer);
        else
            clearIfNeeded(*main);
    }

    if (bypassedByHost)
    {
        // Both ramps are advanced by the block length so that they stay in step with time while
        // the host bypasses the plugin.
        if (dryWetRamp != nullptr)
            dryWetRamp->ramp.skip(numSamples);
        bypassRamp.skip(numSamples);
        for (int channel = 0; channel < 2; ++channel)
            main->copyFrom(channel, 0, dryBuffer, channel, 0, numSamples);
    }
    else
    {
        // While auditioning the output is the side chain alone: the dry signal is not mixed in.
        const bool auditioning = engine != nullptr && engine->audition.load(std::memory_order_relaxed);
        if (dryWetRamp != nullptr && auditioning)
        {
            // The mix ramp is still advanced so that it stays in step when auditioning stops.
            dryWetRamp->ramp.skip(numSamples);
        }
        else if (dryWetRamp != nullptr)
        {
            auto& mix = dryWetRamp->ramp;
            if (mix.isSmoothing())
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    // The mix is in percent. At 25, m is 0.25 and each sample becomes 0.25 × wet +
                    // 0.75 × dry.
                    const float m = mix.getNextValue() * 0.01f;
                    for (int channel = 0; channel < 2; ++channel)
                    {
                        auto* wet = main->getWritePointer(channel);
                        wet[i] = m * wet[i] + (1.0f - m) * dryBuffer.getSample(channel, i);
                    }
                }
            }
            else if (const float m = mix.getTargetValue() * 0.01f; m < 1.0f)
            {
                for (int channel = 0; channel < 2; ++channel)
                {
                    auto* wet = main->getWritePointer(channel);
                    juce::FloatVectorOperations::multiply(wet, m, numSamples);
                    juce::FloatVectorOperations::addWithMultiply(wet, dryBuffer.getReadPointer(channel), 1.0f - m, numSamples);
                }
            }
        }

        // While the bypass ramp moves, the wet and dry signals are crossfaded. Once it rests at 0,
        // the output is the dry signal alone.
        if (bypassRamp.isSmoothing())
            crossfadeBypass(*main, numSamples);
        else if (bypassRamp.getCurrentValue() <= 0.0f)
        {
            for (int channel = 0; channel < 2; ++channel)
                main->copyFrom(channel, 0, dryBuffer, channel, 0, numSamples);
        }
    }

    // Output gain, measurers and analysers as in the base's block.
    finishBlock(*main, numSamples);

    // On the copy path the result lives in mainBuffer and is written back to host channels 0-1. On
    // the in-place path it is already there.
    if (main != &inPlace)
        for (int channel = 0; channel < juce::jmin(2, numChannels); ++channel)
            buffer.copyFrom(channel, 0, mainBuffer, channel, 0, numSamples);
    // Host channels 2 and above can still hold side-chain input, so they are silenced, leaving
    // only the stereo output.
    for (int channel = 2; channel < juce::jmin(numChannels, getTotalNumOutputChannels()); ++channel)
        buffer.clear(channel, 0, numSamples);
}
