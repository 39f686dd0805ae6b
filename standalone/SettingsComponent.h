#pragma once

#include "standalone/StndlPluginHolder.h"

namespace cmn
{

// The audio settings page: JUCE's device selector under a "Feedback Loop:" label with the
// "Mute audio input" switch, and a plain notice while no audio device runs as it should or the
// settings cannot be saved.
class StndlPluginHolder::SettingsComponent : public juce::Component, private juce::ChangeListener
{
public:
    SettingsComponent(StndlPluginHolder& holder, juce::AudioDeviceManager& deviceManagerToUse,
                      int maxAudioInputChannels, int maxAudioOutputChannels);
    ~SettingsComponent() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;

    // Keeps the width; the height becomes the selector's height plus the rows above it.
    void setToRecommendedSize();

    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return deviceSelector; }
    juce::ToggleButton& getMuteButton() noexcept { return shouldMuteButton; }
    juce::Label& getMuteLabel() noexcept { return shouldMuteLabel; }
    juce::Label& getDeviceNotice() noexcept { return deviceNotice; }

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void updateDeviceNotice();
    int rowsAboveSelector() const;

    StndlPluginHolder& owner;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label shouldMuteLabel { "feedback_mute", "Feedback Loop:" };
    juce::ToggleButton shouldMuteButton { "Mute audio input" };
    juce::Label deviceNotice { "device_notice" };
    bool isResizing = false;
    int noticeLines = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsComponent)
};

} // namespace cmn
