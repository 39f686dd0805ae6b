#include "plugin_core/processor/PluginProcessor.h"

#include "controls/level/LevelFader.h"
#include "engine/threads/WorkerStop.h"
#include "engine/eq/constants/EqViewParameters.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "plugin_core/resources/SettingsOptions.h"

#include <cmath>

namespace cmn
{

namespace
{
    juce::String boolToText(bool on, int /*maximumLength*/)
    {
        return on ? "On" : "Off";
    }

    bool textToBool(const juce::String& text)
    {
        return text == "On" || text == "on";
    }
} // namespace

PluginProcessor::BusesProperties PluginProcessor::makeBusesProperties()
{
    // The wrapper that is creating this processor decides its buses.
    if (juce::PluginHostType::getPluginLoadedAs() == wrapperType_VST)
        return BusesProperties()
            .withInput("Stereo In/Side-Chain", juce::AudioChannelSet::discreteChannels(4), true)
            .withOutput("Stereo Out", juce::AudioChannelSet::stereo(), true);

    return BusesProperties()
        .withInput("Stereo In", juce::AudioChannelSet::stereo(), true)
        .withOutput("Stereo Out", juce::AudioChannelSet::stereo(), true)
        .withInput("Stereo Side-Chain", juce::AudioChannelSet::stereo(), true);
}

PluginProcessor::ParameterLayout PluginProcessor::createParameterLayout(const LayoutHook& createPluginParameters)
{
    ParameterLayout layout;

    const auto gainAttributes = [](juce::AudioProcessorParameter::Category category) {
        return juce::AudioParameterFloatAttributes().withLabel({}).withAutomatable(true).withCategory(category);
    };

    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID { keys::inLevel, 1 }, "Input", LevelFader::getNormalisableRange<float>(), 0.7408182f,
        gainAttributes(juce::AudioProcessorParameter::inputGain)));

    layout.add(std::make_unique<juce::AudioParameterBool>(
        juce::ParameterID { keys::bypass, 1 }, "Bypass", false,
        juce::AudioParameterBoolAttributes()
            .withLabel({})
            .withAutomatable(true)
            .withCategory(juce::AudioProcessorParameter::genericParameter)
            .withStringFromValueFunction(boolToText)
            .withValueFromStringFunction(textToBool)));

    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID { keys::outLevel, 1 }, "Output", LevelFader::getNormalisableRange<float>(), 0.7408182f,
        gainAttributes(juce::AudioProcessorParameter::outputGain)));

    if (createPluginParameters)
        createPluginParameters(layout);

    return layout;
}

static juce::AudioProcessorValueTreeState::ParameterLayout createEditorValuesLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    auto viewParameters = peq::addEqPanelParameters();
    for (auto& parameter : viewParameters)
        layout.add(std::move(parameter));
    return layout;
}

PluginProcessor::PluginProcessor(const LayoutHook& createPluginParameters)
    : juce::AudioProcessor(makeBusesProperties()),
      parameters(*this, &undoManager, "params", createParameterLayout(createPluginParameters)),
      otherParameters(dummyProcessor, nullptr, "otherState", createEditorValuesLayout()),
      productName(keys::productName),
      currentPresetUid(keys::defaultPresetUid),
      defaultState(cleanNameForFileSystem(keys::productName))
{
    // Every parameter of "params" gets its ramp entry and starts marked, so one update is
    // pending when construction ends.
    for (const auto& child : parameters.state)
    {
        const auto id = child.getProperty("id").toString();
        if (id.isEmpty())
            continue;

        parameters.addParameterListener(id, this);
        parameterRamps.try_emplace(id);

        if (auto* parameter = parameters.getParameter(id))
            parameterChanged(id, parameter->convertFrom0to1(parameter->getValue()));
    }

    // The ramps and their published targets start from the parameters' current values, so
    // blocks processed before the message loop has run the pending update use the right gains.
    // (A product's own conversion is not reachable while the base is being constructed; the
    // preparation and the pending update both apply it.)
    publishCurrentTargets();

    for (auto& entry : parameterRamps)
        rampList.push_back(&entry.second);

    inLevelRamp = findRamp(keys::inLevel);
    outLevelRamp = findRamp(keys::outLevel);
    bypassValue = parameters.getRawParameterValue(keys::bypass);

    writeStateToXml(defaultState);
    stateA = defaultState;
    stateB = defaultState;

    inputMeasurer = new LevelMeasurer();
    outputMeasurer = new LevelMeasurer();
}

PluginProcessor::~PluginProcessor()
{
    if (auto* editor = getActiveEditor())
        delete editor;

    inputMeasurer = nullptr;
    outputMeasurer = nullptr;
    stopAnalysers();
    cancelPendingUpdate();

    for (auto& entry : parameterRamps)
        parameters.removeParameterListener(entry.first, this);
}

const juce::String PluginProcessor::getName() const
{
    return keys::productName;
}

//==============================================================================
PluginProcessor::ParamRamp* PluginProcessor::findRamp(const juce::String& parameterID) noexcept
{
    const auto found = parameterRamps.find(parameterID);
    return found != parameterRamps.end() ? &found->second : nullptr;
}

void PluginProcessor::parameterChanged(const juce::String& parameterID, float)
{
    if (auto* entry = findRamp(parameterID))
    {
        entry->changed.store(true, std::memory_order_release);
        triggerAsyncUpdate();
    }
}

void PluginProcessor::handleAsyncUpdate()
{
    for (auto& [id, entry] : parameterRamps)
    {
        if (! entry.changed.exchange(false, std::memory_order_acq_rel))
            continue;

        auto* parameter = parameters.getParameter(id);
        if (parameter == nullptr)
            continue;

        const auto normalised = parameter->getValue();
        const auto gain = parameterValueToGain(id, parameter->convertFrom0to1(normalised));

        entry.pendingTarget.store(gain, std::memory_order_release);
        getCurrentABState().setAttribute(id, static_cast<double>(normalised));
        handleParameterChange(id, gain);
    }
}

void PluginProcessor::publishCurrentTargets()
{
    for (auto& [id, entry] : parameterRamps)
    {
        auto* parameter = parameters.getParameter(id);
        if (parameter == nullptr)
            continue;

        const auto gain = parameterValueToGain(id, parameter->convertFrom0to1(parameter->getValue()));
        entry.pendingTarget.store(gain, std::memory_order_release);
        entry.ramp.setCurrentAndTargetValue(gain);
    }
}

void PluginProcessor::pullRampTargets() noexcept
{
    for (auto* entry : rampList)
        entry->pullTarget();
}

float PluginProcessor::parameterValueToGain(const juce::String& parameterID, float plainValue)
{
    if (parameterID != keys::inLevel && parameterID != keys::outLevel)
        return plainValue;

    if (plainValue <= 0.0f)
        return 0.0f;

    // At or below -100 dB the gain is 0.
    return juce::Decibels::decibelsToGain(20.0f * std::log(plainValue) + 6.0f, -100.0f);
}

//==============================================================================
void PluginProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    lastSampleRate = sampleRate;
    lastBlockSize = maximumBlockSize;

    // The dry copy is allocated here for the largest block the host announced, so that the
    // audio thread only changes its working size.
    const auto maxChannels = juce::jmax(2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    dryBuffer.setSize(maxChannels, juce::jmax(0, maximumBlockSize), false, false, true);

    startAnalysers(false);

    bypassRamp.reset(static_cast<int>(std::floor(bypassRampSeconds * sampleRate)));
    bypassRamp.setCurrentAndTargetValue(0.0f);

    // No block runs during preparation: the ramps start at the parameters' current converted
    // values, whether or not the message loop has run the pending update yet.
    const auto rampSteps = static_cast<int>(std::floor(parameterRampSeconds * sampleRate));
    for (auto& entry : parameterRamps)
        entry.second.ramp.reset(rampSteps);
    publishCurrentTargets();

    handlePrepareToPlay(sampleRate, maximumBlockSize);
}

void PluginProcessor::releaseResources()
{
    handleReleaseResources();

    if (inputMeasurer != nullptr)
        inputMeasurer->reset();
    if (outputMeasurer != nullptr)
        outputMeasurer->reset();

    stopAnalysers();
}

void PluginProcessor::reset()
{
    handleReset();
}

void PluginProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    hostBypassed = true;
    processBlock(buffer, midi);
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    pullRampTargets();

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    const auto numInputs = getTotalNumInputChannels();

    for (int channel = numInputs; channel < numChannels; ++channel)
        buffer.clear(channel, 0, numSamples);

    // Within the size allocated in prepareToPlay this only changes the working size; a host
    // that exceeds its announced block size gets a larger allocation here.
    dryBuffer.setSize(numChannels, numSamples, false, false, true);

    if (inLevelRamp != nullptr)
        inLevelRamp->ramp.applyGain(buffer, numSamples);

    // Channels without an input were cleared above; their dry copy is silence as well.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (channel < numInputs)
            dryBuffer.copyFrom(channel, 0, buffer, channel, 0, numSamples);
        else
            dryBuffer.clear(channel, 0, numSamples);
    }

    bypassRamp.setTargetValue(bypassValue != nullptr && bypassValue->load() > 0.5f ? 0.0f : 1.0f);

    if (bypassRamp.getCurrentValue() > 0.0f && ! hostBypassed)
        handleProcessBlock(buffer, midi);
    else
        handleProcessBlockBypassed(buffer, midi);

    if (bypassRamp.isSmoothing())
        crossfadeBypass(buffer, numSamples);

    finishBlock(buffer, numSamples);
}

void PluginProcessor::crossfadeBypass(juce::AudioBuffer<float>& wet, int numSamples) noexcept
{
    const auto numChannels = wet.getNumChannels();
    for (int i = 0; i < numSamples; ++i)
    {
        const auto g = bypassRamp.getNextValue();
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* sample = wet.getWritePointer(channel, i);
            *sample = *sample * g + dryBuffer.getSample(channel, i) * (1.0f - g);
        }
    }
}

void PluginProcessor::finishBlock(juce::AudioBuffer<float>& wet, int numSamples)
{
    if (outLevelRamp != nullptr)
        outLevelRamp->ramp.applyGain(wet, numSamples);

    if (inputMeasurer != nullptr)
        inputMeasurer->process(dryBuffer, dryBuffer.getNumSamples());
    if (outputMeasurer != nullptr)
        outputMeasurer->process(wet, numSamples);

    // The message thread holds the lock only to swap the analyser pointers; when it does, this
    // block's analyser data is dropped rather than waited for.
    if (const juce::ScopedTryLock lock(analyserLock); lock.isLocked())
    {
        if (inputAnalyser != nullptr)
            inputAnalyser->pushBlock(dryBuffer, dryBuffer.getNumChannels());
        if (outputAnalyser != nullptr)
            outputAnalyser->pushBlock(wet, wet.getNumChannels());
    }

    hostBypassed = false;
}

//==============================================================================
// The audio thread pushes into the analysers under analyserLock. Building, preparing and
// stopping an analyser can take long (threads start and stop), so that work is done on
// analysers the audio thread cannot reach: the lock is held only to swap the pointers. Displays
// may still hold a reference to an analyser taken out here; its thread is stopped before it is
// let go, so whichever thread drops the last reference only frees memory. A thread that does
// not stop in time is never killed: it ends after its pass, with the analyser's working state,
// which the analyser leaves to it when it goes.
namespace
{
using SharedAnalyser = std::shared_ptr<FftAnalyser<float>>;

// Publishes `next` in `slot` (under analyserLock) and returns what the slot held.
SharedAnalyser exchangeAnalyser(SharedAnalyser& slot, SharedAnalyser next)
{
    return std::atomic_exchange(&slot, std::move(next));
}

void stopAndRelease(SharedAnalyser& analyser)
{
    if (analyser != nullptr)
        analyser->stopThread(workerStopTimeoutMs);
    analyser.reset();
}

// Prepares the analyser; one whose thread would not stop for it is let go and replaced.
void prepareOrReplace(SharedAnalyser& analyser, int blockSize, double sampleRate)
{
    if (analyser == nullptr || analyser->prepare(blockSize, sampleRate))
        return;

    const auto mode = analyser->mode;
    analyser = std::make_shared<FftAnalyser<float>>(mode, sampleRate);
    analyser->prepare(blockSize, sampleRate);
}
} // namespace

void PluginProcessor::startAnalysers(bool keepExisting)
{
    SharedAnalyser input, output;
    {
        const juce::ScopedLock lock(analyserLock);
        input = exchangeAnalyser(inputAnalyser, nullptr);
        output = exchangeAnalyser(outputAnalyser, nullptr);
    }

    // Analysers replaced here are stopped and released at the end of the call, after the new
    // ones are in place.
    SharedAnalyser replacedInput, replacedOutput;
    if (! keepExisting)
    {
        const auto flags = getAnalyserFlags();
        if ((flags & 1) != 0)
        {
            replacedInput = std::move(input);
            input = std::make_shared<FftAnalyser<float>>(flags, lastSampleRate);
        }
        if ((flags & 2) != 0)
        {
            replacedOutput = std::move(output);
            output = std::make_shared<FftAnalyser<float>>(flags, lastSampleRate);
        }
    }

    prepareOrReplace(input, lastBlockSize, lastSampleRate);
    prepareOrReplace(output, lastBlockSize, lastSampleRate);

    {
        const juce::ScopedLock lock(analyserLock);
        exchangeAnalyser(inputAnalyser, std::move(input));
        exchangeAnalyser(outputAnalyser, std::move(output));
    }

    stopAndRelease(replacedInput);
    stopAndRelease(replacedOutput);
}

void PluginProcessor::stopAnalysers()
{
    SharedAnalyser input, output;
    {
        const juce::ScopedLock lock(analyserLock);
        input = exchangeAnalyser(inputAnalyser, nullptr);
        output = exchangeAnalyser(outputAnalyser, nullptr);
    }

    stopAndRelease(input);
    stopAndRelease(output);
}

//==============================================================================
juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return parameters.getParameter(keys::bypass);
}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const auto output = layout.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                     : layout.outputBuses.getReference(0);
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layout.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                   : layout.inputBuses.getReference(0);
    return input == output;
}

} // namespace cmn
