/*
 * Owns the processor, the player that runs it and the audio device manager, and passes the
 * device's audio through an input-mute stage into the player. The constructor creates the plug-in,
 * then init opens a device from the stored setup, restores the plug-in state and starts a timer.
 * From then on, parameter and setup changes only raise flags. Each timer tick checks whether the
 * device stopped by itself, reopens a lost device once it is back, and writes the flagged state to
 * the settings. A device problem is logged only when its text differs from the last one logged.
 */
#include "standalone/StndlPluginHolder.h"

#include "standalone/HostIntegration.h"
#include "standalone/PluginFactory.h"
#include "standalone/SettingsComponent.h"
#include "standalone/StndlSettingsFile.h"
#include "plugin_core/processor/PluginProcessor.h"
#include "plugin_core/processor/XmlDocumentLimits.h"

namespace cmn
{

StndlPluginHolder::StndlPluginHolder(juce::PropertySet* settingsToUse)
    : settings(settingsToUse),
      maxSizeEnforcer(std::make_unique<CallbackMaxSizeEnforcer>(*this))
{
    // The listener is added before the assignment, because it is what carries each mute change
    // into the muteInput flag read on the audio thread. The input starts muted.
    shouldMuteInput.addListener(this);
    shouldMuteInput = true;

    createPlugin();

    // Audio input is requested only when the processor's main bus has input channels. A missing
    // processor requests none.
    const bool wantsAudioInput = processor != nullptr && processor->getMainBusNumInputChannels() > 0;
    init(wantsAudioInput, {});
}

StndlPluginHolder::~StndlPluginHolder()
{
    // The timer and the change listener go first, so that neither a timer tick nor a device change
    // runs against a processor that is being deleted.
    stopTimer();
    deviceManager.removeChangeListener(this);
    deletePlugin();
    storeDeviceSetup();

    deviceManager.removeMidiInputDeviceCallback({}, &player);
    deviceManager.removeAudioCallback(maxSizeEnforcer.get());
    shouldMuteInput.removeListener(this);
}

void StndlPluginHolder::createPlugin()
{
    // The processor learns while it is being built that it runs inside the standalone
    // application.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    // The wrapper type is read while the processor is constructed, so it is reset to undefined
    // straight after creation.
    std::unique_ptr<juce::AudioProcessor> created(createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    processor = std::move(created);
    if (processor == nullptr)
    {
        hasFeedbackLoop = false;
        return;
    }

    // These fixed defaults stand until a device starts and the player prepares the processor with
    // the real rate and block size.
    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails(44100.0, 512);

    // The feedback flag is set only when the processor has both inputs and outputs, since only
    // then can its output reach its own input.
    hasFeedbackLoop = processor->getMainBusNumInputChannels() > 0
                   && processor->getMainBusNumOutputChannels() > 0;
}

void StndlPluginHolder::deletePlugin()
{
    // The processor's listener is removed first, so no change notification arrives while the
    // player lets go of it.
    if (processor != nullptr)
        processor->removeListener(this);
    player.setProcessor(nullptr);
    processor = nullptr;
}

void StndlPluginHolder::init(bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // The device manager's audio runs through maxSizeEnforcer, not through this holder directly.
    deviceManager.addAudioCallback(maxSizeEnforcer.get());
    deviceManager.addMidiInputDeviceCallback({}, &player);

    std::unique_ptr<juce::XmlElement> savedSetup;
    if (settings != nullptr)
    {
        // A missing or unparsable setup gives null, and the device manager then opens its default
        // device.
        savedSetup = parseXmlWithinLimits(settings->getValue(audioSetupKey));
        // A setting that was never stored keeps the input muted.
        shouldMuteInput = settings->getBoolValue(shouldMuteInputKey, true);
    }

    int inputs = processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
    int outputs = processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
    // A MIDI effect with no audio buses still asks for one output channel, so that it gets an
    // audio device.
    if (inputs == 0 && outputs == 0 && processor != nullptr && processor->isMidiEffect())
        outputs = 1;

    // The true argument makes the device manager fall back to a default device when the saved one
    // fails. The error text is kept for the problem message.
    const auto error = deviceManager.initialise(enableAudioInput ? inputs : 0, outputs,
                                                savedSetup.get(), true,
                                                preferredDefaultDeviceName, nullptr);
    reportDeviceState(error);

    // The state is restored before the player is given the processor, so audio never runs through
    // the unrestored state.
    restorePluginState();

    player.setProcessor(processor.get());

    // From here on, changes are written to the settings a short time after they happen.
    if (processor != nullptr)
        processor->addListener(this);
    // The listeners are added after the restore, so that restoring alone does not mark the state
    // for writing.
    deviceManager.addChangeListener(this);
    startTimer(stateWriteIntervalMs);
}

void StndlPluginHolder::restorePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    // Bad Base64 text, or an empty stored value, leaves the processor's state untouched.
    if (data.fromBase64Encoding(settings->getValue(filterStateKey)) && data.getSize() > 0)
        processor->setStateInformation(data.getData(), (int) data.getSize());
}

void StndlPluginHolder::reportDeviceState(const juce::String& initialiseError)
{
    lastDeviceError = initialiseError;

    // The device manager stays quiet when it ends up with no device at all; say it plainly.
    reportProblemsIfChanged();
}

void StndlPluginHolder::reportProblemsIfChanged()
{
    // The timer calls this on every tick. A device that stays gone therefore logs its message
    // once, not on every tick.
    const auto problem = getAudioDeviceProblem();
    if (problem == lastReportedProblem)
        return;

    lastReportedProblem = problem;
    if (problem.isNotEmpty())
        juce::Logger::writeToLog(problem);
}

juce::Range<double> StndlPluginHolder::getSupportedSampleRates() const
{
    // A processor that is not a PluginProcessor gets the full range, so the rate check below never
    // fires for it.
    if (auto* framework = dynamic_cast<PluginProcessor*>(processor.get()))
        return framework->getSupportedSampleRates();
    return { 0.0, std::numeric_limits<double>::max() };
}

juce::String StndlPluginHolder::getAudioDeviceProblem() const
{
    auto* device = deviceManager.getCurrentAudioDevice();

    // A lost device is checked first, so that it is reported as gone rather than as a device that
    // could not be opened.
    if (deviceLost && device == nullptr)
    {
        juce::String text("The audio device \"" + lostSetup.outputDeviceName + "\"");
        if (lostDeviceType.isNotEmpty())
            text << " (" << lostDeviceType << ")";
        text << " has gone. It is opened again as soon as it is back.";
        return text;
    }

    if (device == nullptr)
    {
        juce::String text("No audio device could be opened");
        if (lastDeviceError.isNotEmpty())
            text << " (" << lastDeviceError << ")";
        text << ". Choose a device in the audio settings.";
        return text;
    }

    const auto rate = device->getCurrentSampleRate();
    const auto rates = getSupportedSampleRates();
    // A rate of 0 is not flagged. With supported rates from 44100 to 96000 Hz and a device at
    // 192000 Hz, the message fires, and it lists whichever rates of that device lie in the range,
    // such as 48000 and 96000 Hz.
    if (rate > 0.0 && (rate < rates.getStart() || rate > rates.getEnd()))
    {
        auto hz = [](double value) { return juce::String(juce::roundToInt(value)) + " Hz"; };
        juce::String text("The audio device runs at " + hz(rate) + ", a rate the processor does not work at: it passes silence. ");
        juce::StringArray offered;
        for (auto r : device->getAvailableSampleRates())
            if (r >= rates.getStart() && r <= rates.getEnd())
                offered.add(hz(r));
        if (offered.isEmpty())
            text << "Choose a device that runs between " << hz(rates.getStart()) << " and " << hz(rates.getEnd()) << ".";
        else
            text << "Choose a sample rate from " << hz(rates.getStart()) << " to " << hz(rates.getEnd())
                 << " (this device offers " << offered.joinIntoString(", ") << ").";
        return text;
    }

    return {};
}

juce::String StndlPluginHolder::getSettingsProblem() const
{
    // Only a StndlSettingsFile reports write problems. Any other PropertySet gives an empty text.
    if (auto* file = dynamic_cast<StndlSettingsFile*>(settings))
        return file->getWriteProblem();
    return {};
}

void StndlPluginHolder::storeDeviceSetup()
{
    if (settings == nullptr)
        return;

    juce::String setupText;
    if (auto xml = deviceManager.createStateXml())
        setupText = xml->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());

    settings->setValue(audioSetupKey, setupText);
    settings->setValue(shouldMuteInputKey, (bool) shouldMuteInput.getValue());
}

bool StndlPluginHolder::storeChangedState()
{
    bool wrote = false;
    // The flag is read and cleared in one step. A parameter change during the save sets it again,
    // so that change is written on the next tick.
    if (stateChanged.exchange(false))
    {
        savePluginState();
        wrote = true;
    }
    if (setupChanged)
    {
        setupChanged = false;
        storeDeviceSetup();
        wrote = true;
    }
    return wrote;
}

void StndlPluginHolder::checkAudioDevice()
{
    auto* device = deviceManager.getCurrentAudioDevice();

    // The device stopped by itself (the manager always has a callback running on it). A JACK
    // device closes itself on JACK's own thread when the server goes away: it stops first and
    // reports itself closed as the last step of that close, so it is not deleted before then.
    const auto stoppedByItself = [](juce::AudioIODevice& d)
    { return ! d.isOpen() || (! d.isPlaying() && d.getTypeName() != "JACK"); };

    // The device's setup and type are recorded before it is closed, because reopenLostDevice asks
    // for exactly this setup later.
    if (device != nullptr && stoppedByItself(*device))
    {
        lostSetup = deviceManager.getAudioDeviceSetup();
        lostDeviceType = deviceManager.getCurrentAudioDeviceType();
        // An empty output name falls back to the device's own name, so that the messages and the
        // reopen check still have a name.
        if (lostSetup.outputDeviceName.isEmpty())
            lostSetup.outputDeviceName = device->getName();
        deviceLost = true;
        deviceManager.closeAudioDevice();
        // The change message tells the change listeners, this holder among them, that the device
        // went.
        deviceManager.sendChangeMessage();
    }
    else if (deviceLost && device == nullptr)
    {
        // A lost device is retried on every timer tick until its devices are listed again.
        if (reopenLostDevice())
        {
            juce::Logger::writeToLog("The audio device \"" + lostSetup.outputDeviceName + "\" is back.");
            deviceLost = false;
            deviceManager.sendChangeMessage();
        }
    }
    else if (deviceLost && device != nullptr)
    {
        // Another device was chosen meanwhile.
        deviceLost = false;
    }

    reportProblemsIfChanged();
}

bool StndlPluginHolder::reopenLostDevice()
{
    juce::AudioIODeviceType* type = nullptr;
    // The last device type with a matching name wins. When no type matches, the device cannot be
    // reopened yet.
    for (auto* t : deviceManager.getAvailableDeviceTypes())
        if (t->getTypeName() == lostDeviceType)
            type = t;
    if (type == nullptr)
        return false;

    // Only try to open what is there again: asking for a missing device would fall back to
    // another one, and the stored set-up would be lost.
    type->scanForDevices();
    const auto outputs = type->getDeviceNames(false);
    const auto inputs = type->getDeviceNames(true);
    if ((lostSetup.outputDeviceName.isNotEmpty() && ! outputs.contains(lostSetup.outputDeviceName))
        || (lostSetup.inputDeviceName.isNotEmpty() && ! inputs.contains(lostSetup.inputDeviceName)))
        return false;

    if (deviceManager.getCurrentAudioDeviceType() != lostDeviceType)
        deviceManager.setCurrentAudioDeviceType(lostDeviceType, false);

    const auto error = deviceManager.setAudioDeviceSetup(lostSetup, true);
    auto* device = deviceManager.getCurrentAudioDevice();
    if (error.isEmpty() && device != nullptr && device->isOpen())
        return true;

    // A setup that failed or left the device closed is closed again, so the next tick starts once
    // more from a lost device with no current device.
    deviceManager.closeAudioDevice();
    return false;
}

void StndlPluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    // The state is Base64-encoded so the binary data fits a text settings value. This only sets
    // the value; writing the file is left to the settings object.
    processor->getStateInformation(data);
    settings->setValue(filterStateKey, data.toBase64Encoding());
}

void StndlPluginHolder::showAudioSettingsDialog(juce::AudioProcessorEditor& editor)
{
    // Each side is limited to the default layout of bus 0. A side with no such bus, or no
    // processor, gets 0 channels.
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
    // A relaxed load is enough, because the flag publishes no other data along with it.
    if (muteInput.load(std::memory_order_relaxed))
    {
        // With a recorded buffer of 512 samples, a 512-sample block uses the silent buffer, while
        // a 1024-sample block falls to the branch with no input at all.
        if (numSamples <= silentInput.getNumSamples())
        {
            // Nothing ever writes into silentInput, so clearing once keeps it silent.
            if (! silentInput.hasBeenCleared())
                silentInput.clear();
            inputChannelData = silentInput.getArrayOfReadPointers();
            // The silent buffer has one channel per active input at the start, so a callback that
            // offers more channels is cut down to that count.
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
    // The silent buffer is sized to the active inputs and the current block size, so a usual block
    // fits it without any allocation on the audio thread.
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
    // The silent buffer is released here. The next start sizes it again.
    silentInput.setSize(0, 0);
}

void StndlPluginHolder::valueChanged(juce::Value& value)
{
    // The mute is copied into the atomic that the audio thread reads. It also marks the setup for
    // writing, because the mute state is stored with the device setup.
    muteInput.store((bool) value.getValue());
    setupChanged = true;
}

void StndlPluginHolder::changeListenerCallback(juce::ChangeBroadcaster*)
{
    setupChanged = true;
    // A device change may leave the device open, changed or gone, so problems are checked at once
    // instead of waiting for the next timer tick.
    reportProblemsIfChanged();
}

void StndlPluginHolder::audioProcessorParameterChanged(juce::AudioProcessor*, int, float)
{
    // Any thread, the audio thread included: only a flag.
    stateChanged.store(true);
}

void StndlPluginHolder::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    // Only these kinds of change mark the state for writing. Any other kind of change is not
    // written by itself.
    if (details.parameterInfoChanged || details.programChanged || details.nonParameterStateChanged)
        stateChanged.store(true);
}

void StndlPluginHolder::timerCallback()
{
    // The device is checked before anything is written, so a device that stopped by itself is
    // found even on a tick with nothing to write.
    checkAudioDevice();
    storeChangedState();
}

} // namespace cmn
