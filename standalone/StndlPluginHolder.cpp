#include "standalone/StndlPluginHolder.h"

#include "standalone/HostIntegration.h"
#include "standalone/PluginFactory.h"
#include "standalone/SettingsComponent.h"

namespace cmn
{

StndlPluginHolder::StndlPluginHolder(juce::PropertySet* settingsToUse)
    : settings(settingsToUse),
      maxSizeEnforcer(std::make_unique<CallbackMaxSizeEnforcer>(*this))
{
    shouldMuteInput.addListener(this);
    shouldMuteInput = true;

    createPlugin();

    const bool wantsAudioInput = processor != nullptr && processor->getMainBusNumInputChannels() > 0;
    init(wantsAudioInput, {});
}

StndlPluginHolder::~StndlPluginHolder()
{
    deletePlugin();

    if (settings != nullptr)
    {
        juce::String setupText;
        if (auto xml = deviceManager.createStateXml())
            setupText = xml->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());

        settings->setValue(audioSetupKey, setupText);
        settings->setValue(shouldMuteInputKey, (bool) shouldMuteInput.getValue());
    }

    deviceManager.removeMidiInputDeviceCallback({}, &player);
    deviceManager.removeAudioCallback(maxSizeEnforcer.get());
    shouldMuteInput.removeListener(this);
}

void StndlPluginHolder::createPlugin()
{
    // The processor learns while it is being built that it runs inside the standalone
    // application.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<juce::AudioProcessor> created(createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    processor = std::move(created);
    if (processor == nullptr)
    {
        hasFeedbackLoop = false;
        return;
    }

    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails(44100.0, 512);

    hasFeedbackLoop = processor->getMainBusNumInputChannels() > 0
                   && processor->getMainBusNumOutputChannels() > 0;
}

void StndlPluginHolder::deletePlugin()
{
    player.setProcessor(nullptr);
    processor = nullptr;
}

void StndlPluginHolder::init(bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    deviceManager.addAudioCallback(maxSizeEnforcer.get());
    deviceManager.addMidiInputDeviceCallback({}, &player);

    std::unique_ptr<juce::XmlElement> savedSetup;
    if (settings != nullptr)
    {
        savedSetup = juce::parseXML(settings->getValue(audioSetupKey));
        shouldMuteInput = settings->getBoolValue(shouldMuteInputKey, true);
    }

    int inputs = processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
    int outputs = processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
    if (inputs == 0 && outputs == 0 && processor != nullptr && processor->isMidiEffect())
        outputs = 1;

    const auto error = deviceManager.initialise(enableAudioInput ? inputs : 0, outputs,
                                                savedSetup.get(), true,
                                                preferredDefaultDeviceName, nullptr);
    reportDeviceState(error);

    restorePluginState();

    player.setProcessor(processor.get());
}

void StndlPluginHolder::restorePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    if (data.fromBase64Encoding(settings->getValue(filterStateKey)) && data.getSize() > 0)
        processor->setStateInformation(data.getData(), (int) data.getSize());
}

void StndlPluginHolder::reportDeviceState(const juce::String& initialiseError)
{
    lastDeviceError = initialiseError;

    // The device manager stays quiet when it ends up with no device at all; say it plainly.
    const auto problem = getAudioDeviceProblem();
    if (problem.isNotEmpty())
        juce::Logger::writeToLog(problem);
}

juce::String StndlPluginHolder::getAudioDeviceProblem() const
{
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return {};

    juce::String text("No audio device could be opened");
    if (lastDeviceError.isNotEmpty())
        text << " (" << lastDeviceError << ")";
    text << ". Choose a device in the audio settings.";
    return text;
}

void StndlPluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    processor->getStateInformation(data);
    settings->setValue(filterStateKey, data.toBase64Encoding());
}

void StndlPluginHolder::showAudioSettingsDialog(juce::AudioProcessorEditor& editor)
{
    auto maxChannels = [this](bool isInput)
    {
        if (processor == nullptr)
            return 0;
        if (auto* bus = processor->getBus(isInput, 0))
            return juce::jmax(0, bus->getDefaultLayout().size());
        return 0;
    };

    auto* page = new SettingsComponent(*this, deviceManager, maxChannels(true), maxChannels(false));
    page->setSize(500, 550);
    page->setToRecommendedSize();

    host::launchDialog(editor, "Audio setup", page);
}

void StndlPluginHolder::audioDeviceIOCallbackWithContext(const float* const* inputChannelData,
                                                         int numInputChannels,
                                                         float* const* outputChannelData,
                                                         int numOutputChannels, int numSamples,
                                                         const juce::AudioIODeviceCallbackContext& context)
{
    if (muteInput.load(std::memory_order_relaxed))
    {
        if (numSamples <= silentInput.getNumSamples())
        {
            // Nothing ever writes into silentInput, so clearing once keeps it silent.
            if (! silentInput.hasBeenCleared())
                silentInput.clear();
            inputChannelData = silentInput.getArrayOfReadPointers();
            numInputChannels = juce::jmin(numInputChannels, silentInput.getNumChannels());
        }
        else
        {
            // A block longer than the recorded buffer size: no input at all makes the player
            // feed the processor silence.
            numInputChannels = 0;
        }
    }

    player.audioDeviceIOCallbackWithContext(inputChannelData, numInputChannels, outputChannelData,
                                            numOutputChannels, numSamples, context);
}

void StndlPluginHolder::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    silentInput.setSize(device->getActiveInputChannels().countNumberOfSetBits(),
                        juce::jmax(0, device->getCurrentBufferSizeSamples()));
    silentInput.clear();

    player.audioDeviceAboutToStart(device);
    player.setMidiOutput(deviceManager.getDefaultMidiOutput());
}

void StndlPluginHolder::audioDeviceStopped()
{
    player.setMidiOutput(nullptr);
    player.audioDeviceStopped();
    silentInput.setSize(0, 0);
}

void StndlPluginHolder::valueChanged(juce::Value& value)
{
    muteInput.store((bool) value.getValue());
}

} // namespace cmn
