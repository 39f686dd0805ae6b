// Preparation, release and parameter dispatch of SorvaneProcessor, and the engines' taps.
#include "product/processor/SorvaneProcessor.h"

namespace
{
// Re-applied after every preparation, in this order.
const char* const compressorParameterIds[] = { "easy_power", "easy_sens", "easy_vocal",   "threshold",      "ratio",
                                               "attack",     "release",   "knee",         "make_up",        "auto_makeup",
                                               "dry_wet",    "ext-side-chain", "sc_level", "sc_processing", "sc_ch_link",
                                               "knee_depth", "knee_slope", "knee_range" };

int channelsOf(const juce::AudioProcessor::Bus* bus)
{
    // A missing bus counts as 0 channels.
    return bus != nullptr ? bus->getNumberOfChannels() : 0;
}
} // namespace

float SorvaneProcessor::parameterValueToGain(const juce::String& parameterID, float plainValue)
{
    // sc_level is in dB, with -100 dB or less mapped to a gain of 0. For example, -6 dB gives
    // about 0.501. Every other ID falls through to the base class.
    if (parameterID == "sc_level")
        return juce::Decibels::decibelsToGain(plainValue, -100.0f);
    return cmn::PluginProcessor::parameterValueToGain(parameterID, plainValue);
}

bool SorvaneProcessor::isTransferCurveParameter(const juce::String& parameterID)
{
    // A linear scan of transferCurveParameterIds, compared as strings.
    for (const auto* id : transferCurveParameterIds)
        if (parameterID == id)
            return true;
    return false;
}

// The passed value is ignored: the stored raw value is read again under the lock and applied.
// Before both engines exist, the call returns without applying anything or notifying anyone.
// Transfer-curve parameters then notify their listeners, synchronously on the message thread and
// asynchronously from any other thread.
void SorvaneProcessor::handleParameterChange(const juce::String& parameterID, float)
{
    {
        const juce::ScopedLock lock(processorLock);
        if (normalEngine == nullptr || easyEngine == nullptr)
            return;
        if (const auto* value = parameters.getRawParameterValue(parameterID))
            applyParameter(parameterID, value->load());
    }

    if (! isTransferCurveParameter(parameterID))
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
        transferCurveChanges.sendSynchronousChangeMessage();
    else
        transferCurveChanges.sendChangeMessage();
}

// Both engines are dereferenced, so both must exist. juce::CriticalSection is re-entrant, so
// callers that already hold processorLock can call this. IDs that match no branch are ignored.
void SorvaneProcessor::applyParameter(const juce::String& id, float v)
{
    const juce::ScopedLock lock(processorLock);
    auto& normal = *normalEngine;
    auto& easy = *easyEngine;

    if (id == "threshold")
        normal.setThreshold(v);
    else if (id == "ratio")
        normal.setRatio(v);
    else if (id == "knee")
        normal.setKneeWidth(v);
    else if (id == "knee_depth")
        normal.setKneeDepth(juce::jlimit(0.0f, 1.0f, v / 100.0f));
    else if (id == "knee_slope")
        normal.setKneeSlope(juce::jlimit(0.0f, 1.0f, v / 100.0f));
    else if (id == "knee_range")
        normal.setRange(juce::jlimit(0.0f, 72.0f, v));
    else if (id == "attack" || id == "release")
    {
        // Milliseconds become seconds, so 250 gives 0.25, and the same time goes to both detectors
        // of the normal engine.
        const double seconds = (double) v * 0.001;
        for (auto* detector : { normal.detectorLeft.get(), normal.detectorRight.get() })
        {
            if (id == "attack")
                detector->setAttackTime(seconds);
            else
                detector->setReleaseTime(seconds);
        }
    }
    else if (id == "make_up")
        normal.setMakeUpGain(v);
    else if (id == "auto_makeup")
        normal.setAutoMakeUp(v > 0.0f);
    else if (id == "sc_level")
    {
        // sc_level is the only parameter sent to both engines.
        normal.setSideChainLevel(v);
        easy.setSideChainLevel(v);
    }
    else if (id == "sc_processing")
        normal.setSideChainMode(juce::roundToInt(v));
    else if (id == "sc_ch_link")
        normal.setChannelLink(v / 100.0f);
    else if (id == "easy_power")
    {
        // lastEasyMode makes the reset happen only on a real change of mode, and it clears the
        // gain reduction of the engine being switched to.
        const int easyMode = v >= 0.5f ? 1 : 0;
        if (easyMode != lastEasyMode)
        {
            lastEasyMode = easyMode;
            (easyMode == 1 ? easy : normal).resetGainReduction();
        }
    }
    else if (id == "easy_sens")
    {
        // Sensitivity, clamped to 0..100, moves the threshold and the ratio together. For example,
        // 25 gives a threshold of -15 dB and a ratio of 2.75.
        const float s = juce::jlimit(0.0f, 100.0f, v);
        easy.setThreshold(-60.0f * s / 100.0f);
        easy.setRatio(1.0f + 7.0f * s / 100.0f);
    }
    else if (id == "easy_vocal")
    {
        // Vocal mode turns on the limiter and narrows the detector to the band between 60 and 1060
        // Hz. Off, it uses 0 and 30000.
        const bool vocal = v > 0.0f;
        easy.setLimiter(vocal);
        easy.setDetectorHighPass(vocal ? 60.0 : 0.0);
        easy.setDetectorLowPass(vocal ? 1060.0 : 30000.0);
    }
    else if (id == "ext-side-chain")
        sendActionMessage("USCC");
}

void SorvaneProcessor::pushMeterFifo(mtr::MeterProcessor<float>& meter, const juce::AudioBuffer<float>& buffer, int channels)
{
    // The block is pushed first, so the notification can report it.
    meter.pushMeterFifo(buffer, channels);
    meter.notifyIfBlockReady();
}

void SorvaneProcessor::inputTap(CompressorEngine* engine, juce::AudioBuffer<float>& sideChain)
{
    // With no engine, nothing is metered or filtered. Otherwise the key is metered before the
    // side-chain EQ, which then processes it in place.
    if (engine == nullptr)
        return;
    if (scInputMeter != nullptr)
        pushMeterFifo(*scInputMeter, sideChain, sideChain.getNumChannels());
    if (eqController != nullptr && eqController->processor != nullptr)
        eqController->processor->process(sideChain);
}

// Per block, the elapsed time is added up and the smallest reduction value seen since the last
// update is kept, until the lock can be taken. For example, two 512-sample blocks at 48 kHz that
// find the lock taken deliver about 0.0213 s in one update.
void SorvaneProcessor::feedGainReductionMeters(CompressorEngine& engine, const juce::AudioBuffer<float>& sideChain)
{
    if (grMeter != nullptr)
    {
        // The display reads the meter under its lock; rather than wait for it, a block that
        // finds the lock taken hands its time and its deepest reduction to the next update.
        pendingMeterSeconds += (float) (sideChain.getNumSamples() / grMeter->getSampleRate());
        pendingReduction[0] = juce::jmin(engine.gainReductionLeft.load(), pendingReduction[0]);
        pendingReduction[1] = juce::jmin(engine.gainReductionRight.load(), pendingReduction[1]);

        if (const juce::ScopedTryLock lock(grMeter->meterLock); lock.isLocked())
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                grMeter->update(channel, 0, pendingMeterSeconds, pendingReduction[channel], 0.0f, 0.0f);
                // Resetting to noPendingReduction lets the next jmin start afresh.
                pendingReduction[channel] = noPendingReduction;
            }
            pendingMeterSeconds = 0.0f;
        }
    }
    if (scOutputMeter != nullptr)
        pushMeterFifo(*scOutputMeter, sideChain, sideChain.getNumChannels());
}

// The taps capture this processor and the engine by pointer, so both must outlive the engine's use
// of them. They are installed again before each prepare.
void SorvaneProcessor::installTaps(CompressorEngine& engine)
{
    auto* enginePtr = &engine;
    engine.inputTap = [this, enginePtr](juce::AudioBuffer<float>&, juce::AudioBuffer<float>& side) { inputTap(enginePtr, side); };
    engine.outputTap = [this, enginePtr](juce::AudioBuffer<float>&, juce::AudioBuffer<float>& side)
    { feedGainReductionMeters(*enginePtr, side); };
}

void SorvaneProcessor::allocateBlockBuffers(int maximumBlockSize)
{
    // Allocated at full size, then set back to no samples: the first block sets the working
    // size without allocating. (The base has sized dryBuffer already.)
    const int samples = juce::jmax(0, maximumBlockSize);
    // inputCopy gets at least 2 channels and as many as the larger of the host's input and output
    // counts.
    const int hostChannels = juce::jmax(2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    for (auto [block, channels] : { std::pair { &inputCopy, hostChannels }, std::pair { &mainBuffer, 2 },
                                    std::pair { &sideChainBuffer, 2 } })
    {
        block->setSize(channels, samples, false, false, true);
        // Shrinking with avoidReallocating set keeps the allocation made by the line above.
        block->setSize(channels, 0, false, false, true);
    }
}

void SorvaneProcessor::handlePrepareToPlay(double sampleRate, int maximumBlockSize)
{
    // Blocks run at an unsupported rate too (they output silence): the buffers are needed.
    allocateBlockBuffers(maximumBlockSize);
    pendingMeterSeconds = 0.0f;
    pendingReduction[0] = pendingReduction[1] = noPendingReduction;

    const auto rates = getSupportedSampleRates();
    // Outside the supported range, only the buffers and pending meter state are reset. Engines,
    // EQ, meters and parameters are left unprepared, and prepared is not set.
    if (sampleRate < rates.getStart() || sampleRate > rates.getEnd())
    {
        sampleRateSupported = false;
        return;
    }
    sampleRateSupported = true;

    // The channel count is the smaller of the main input and output. For example, a four-channel
    // input with stereo output gives 2.
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax(0, maximumBlockSize),
                                        (juce::uint32) juce::jmin(channelsOf(getBus(true, 0)), channelsOf(getBus(false, 0))) };

    {
        // The message thread sets the engines' times and curves under this lock.
        const juce::ScopedLock lock(processorLock);
        installTaps(*normalEngine);
        normalEngine->prepare(spec);
    }

    if (eqController != nullptr)
    {
        eqController->processor->prepare(sampleRate, maximumBlockSize);
        eqController->prepared = true;
    }

    // All three meters are dereferenced here, so they must exist by this call.
    scInputMeter->prepare(2, maximumBlockSize, sampleRate);
    scOutputMeter->prepare(2, maximumBlockSize, sampleRate);
    grMeter->prepare(2, maximumBlockSize, sampleRate);

    {
        const juce::ScopedLock lock(processorLock);
        installTaps(*easyEngine);
        easyEngine->prepare(spec);
    }

    // This runs after both engines are prepared, because applyParameter uses both of them.
    for (const auto* id : compressorParameterIds)
        if (const auto* value = parameters.getRawParameterValue(id))
            applyParameter(id, value->load());

    const auto* mainBus = getBus(true, 0);
    const auto* sideBus = getBus(true, 1);
    // The side chain counts as available with a stereo main bus and a stereo second bus, or with a
    // four-channel main bus. Listeners are notified only when that changes.
    const bool available = mainBus != nullptr && mainBus->getCurrentLayout() == juce::AudioChannelSet::stereo()
                               ? sideBus != nullptr && sideBus->getCurrentLayout() == juce::AudioChannelSet::stereo()
                               : channelsOf(mainBus) == 4;
    if (available != sideChainAvailable)
    {
        sideChainAvailable = available;
        sendActionMessage("USCC");
    }

    prepared = true;
}

void SorvaneProcessor::handleReleaseResources()
{
    // prepared is cleared first, and the EQ and meters are then reset or stopped.
    prepared = false;
    if (eqController != nullptr)
    {
        eqController->processor->reset();
        eqController->prepared = false;
    }
    scInputMeter->stop();
    scOutputMeter->stop();
    grMeter->clearValues();
}
