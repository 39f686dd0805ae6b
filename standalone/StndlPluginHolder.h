#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <memory>
#include <vector>

namespace cmn
{

// Runs the product's processor between the audio devices of the standalone application.
//
// Owns the one processor, the device manager and the player that drives the processor from
// the device callback. Device blocks pass a size enforcer first (pieces no longer than the
// device's buffer size), then this holder (live input replaced by silence while muted), then
// the player. Keeps three keys of the settings file: "audioSetup", "shouldMuteInput" and
// "filterState", and keeps them current while it runs: a short time after the processor's state,
// the device set-up or the mute flag changes, they are written to the settings (which the
// settings file saves soon after), so a crash loses only the last few seconds.
//
// It also watches the audio device: a device that goes away (a JACK server that stops, a card
// that is unplugged) is reported and opened again with the same set-up once it is back, and a
// device running at a rate the processor does not work at is reported with the rates that work.
class StndlPluginHolder : public juce::AudioIODeviceCallback,
                          private juce::Value::Listener,
                          private juce::ChangeListener,
                          private juce::AudioProcessorListener,
                          private juce::Timer
{
public:
    // Hands each device block on in pieces no longer than the buffer size the device reported
    // when it started, with the channel counts recorded at that moment.
    class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer(juce::AudioIODeviceCallback& innerCallback);
        ~CallbackMaxSizeEnforcer() override = default;

        void audioDeviceIOCallbackWithContext(const float* const* inputChannelData,
                                              int numInputChannels,
                                              float* const* outputChannelData,
                                              int numOutputChannels, int numSamples,
                                              const juce::AudioIODeviceCallbackContext&) override;
        void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;

    private:
        juce::AudioIODeviceCallback& inner;
        int maximumSize = 0;
        std::vector<const float*> storedInputChannels;
        std::vector<float*> storedOutputChannels;

        JUCE_DECLARE_NON_COPYABLE(CallbackMaxSizeEnforcer)
    };

    // The audio settings page: the device selector under a "Mute audio input" switch.
    class SettingsComponent;

    // Creates the processor, opens the devices and restores what `settingsToUse` holds.
    // The property set is not owned and may be null (nothing is then restored or saved).
    explicit StndlPluginHolder(juce::PropertySet* settingsToUse);
    ~StndlPluginHolder() override;

    // Registers the callbacks, restores device set-up, mute flag and plug-in state, and
    // starts the player.
    void init(bool enableAudioInput, const juce::String& preferredDefaultDeviceName);

    virtual void createPlugin();
    virtual void deletePlugin();

    // Stores the processor's state under "filterState".
    void savePluginState();

    juce::Value& getMuteInputValue() noexcept { return shouldMuteInput; }
    bool getProcessorHasPotentialFeedbackLoop() const noexcept { return hasFeedbackLoop; }

    // Opens the audio settings page over the editor.
    void showAudioSettingsDialog(juce::AudioProcessorEditor& editor);

    // A plain sentence when no audio device is open, the device has gone, or it runs at a rate
    // the processor does not work at (for the settings page and the log); empty while a device
    // runs as it should.
    juce::String getAudioDeviceProblem() const;

    // Why the settings cannot be saved (when the settings are the application's settings file
    // and its last save failed); empty otherwise.
    juce::String getSettingsProblem() const;

    // Writes "audioSetup" and "shouldMuteInput" from the device manager and the mute flag.
    void storeDeviceSetup();

    // Writes whatever changed since the last call: the plug-in state, the device set-up and the
    // mute flag. True when something was written. The holder's timer calls it every
    // stateWriteIntervalMs.
    bool storeChangedState();
    bool hasChangedState() const noexcept { return stateChanged.load() || setupChanged; }

    // Notices a device that has gone and, while it is gone, tries to open it again. The
    // holder's timer calls it every stateWriteIntervalMs.
    void checkAudioDevice();
    bool isAudioDeviceLost() const noexcept { return deviceLost; }

    // The sample rates the processor works at (the framework processor's own; any rate for
    // other processors).
    virtual juce::Range<double> getSupportedSampleRates() const;

    static constexpr int stateWriteIntervalMs = 1000;

    // --- juce::AudioIODeviceCallback (reached through the enforcer) ---
    void audioDeviceIOCallbackWithContext(const float* const* inputChannelData,
                                          int numInputChannels, float* const* outputChannelData,
                                          int numOutputChannels, int numSamples,
                                          const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    // Settings-file keys of the holder.
    static constexpr const char* audioSetupKey = "audioSetup";
    static constexpr const char* shouldMuteInputKey = "shouldMuteInput";
    static constexpr const char* filterStateKey = "filterState";

    juce::PropertySet* settings = nullptr;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    bool hasFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput { juce::var(true) };
    juce::AudioBuffer<float> silentInput;
    std::unique_ptr<CallbackMaxSizeEnforcer> maxSizeEnforcer;

private:
    void valueChanged(juce::Value& value) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;
    void timerCallback() override;

    void restorePluginState();
    void reportDeviceState(const juce::String& initialiseError);
    void reportProblemsIfChanged();
    bool reopenLostDevice();

    juce::String lastDeviceError;
    juce::String lastReportedProblem;

    // Set from any thread when the processor's state changes; taken on the message thread.
    std::atomic<bool> stateChanged { false };
    bool setupChanged = false;

    // The device that went away, and how it was set up.
    bool deviceLost = false;
    juce::String lostDeviceType;
    juce::AudioDeviceManager::AudioDeviceSetup lostSetup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StndlPluginHolder)
};

} // namespace cmn
