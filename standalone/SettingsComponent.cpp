/*
 * Builds the audio settings page: a JUCE device selector, the feedback-loop mute switch bound to
 * the holder's shouldMuteInput value, and a notice label fed from the holder's device and settings
 * problems. The page listens to the device manager, and to the settings object when it is a
 * StndlSettingsFile. Each change rebuilds the notice and, when its row count changes, resizes the
 * page. The height is kept at the selector's height plus the rows above it, and isResizing stops
 * the selector's own bounds change from re-entering that sizing during layout.
 */
#include "standalone/SettingsComponent.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "standalone/StndlSettingsFile.h"

namespace cmn
{

// MIDI output selection appears only when a processor exists and produces MIDI; MIDI input options
// stay hidden and channels are shown as stereo pairs.
StndlPluginHolder::SettingsComponent::SettingsComponent(StndlPluginHolder& holder,
                                                        juce::AudioDeviceManager& deviceManagerToUse,
                                                        int maxAudioInputChannels,
                                                        int maxAudioOutputChannels)
    : owner(holder),
      deviceSelector(deviceManagerToUse, 0, maxAudioInputChannels, 0, maxAudioOutputChannels,
                     false,
                     holder.processor != nullptr && holder.processor->producesMidi(),
                     true, false)
{
    setOpaque(true);

    shouldMuteButton.setClickingTogglesState(true);
    // referTo shares the holder's Value, so toggling the button changes owner.shouldMuteInput and
    // a change there updates the button.
    shouldMuteButton.getToggleStateValue().referTo(owner.shouldMuteInput);

    addAndMakeVisible(deviceSelector);

    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        addAndMakeVisible(shouldMuteButton);
        addAndMakeVisible(shouldMuteLabel);
        shouldMuteLabel.attachToComponent(&shouldMuteButton, true);
    }

    deviceNotice.setJustificationType(juce::Justification::centredLeft);
    deviceNotice.setMinimumHorizontalScale(1.0f);
    deviceNotice.setColour(juce::Label::textColourId, juce::Colour(0xffff8080));
    addChildComponent(deviceNotice);
    // noticeLines is set before the first layout so that rowsAboveSelector is right from the
    // start.
    updateDeviceNotice();
    deviceManagerToUse.addChangeListener(this);
    if (auto* file = dynamic_cast<StndlSettingsFile*>(owner.settings))
        file->addChangeListener(this);

    // The deferred resized runs after construction, when the page may have its size; the
    // SafePointer skips it if the page is already gone.
    juce::Component::SafePointer<SettingsComponent> safeThis(this);
    juce::MessageManager::callAsync([safeThis]
    {
        if (safeThis != nullptr)
            safeThis->resized();
    });
}

StndlPluginHolder::SettingsComponent::~SettingsComponent()
{
    owner.deviceManager.removeChangeListener(this);
    if (auto* file = dynamic_cast<StndlSettingsFile*>(owner.settings))
        file->removeChangeListener(this);
}

void StndlPluginHolder::SettingsComponent::paint(juce::Graphics& g)
{
    g.fillAll(PluginLookAndFeel::getInstance()->windowColour);
}

int StndlPluginHolder::SettingsComponent::rowsAboveSelector() const
{
    const int h = deviceSelector.getItemHeight();
    // Example: with an item height of 24, the mute row takes 24 + 12 = 36 pixels, and two problems
    // (noticeLines 4) add 96, for 132 in all.
    int rows = owner.getProcessorHasPotentialFeedbackLoop() ? h + h / 2 : 0;
    if (deviceNotice.isVisible())
        rows += h * noticeLines;
    return rows;
}

void StndlPluginHolder::SettingsComponent::resized()
{
    // The flag stays raised for the whole layout, so the selector's setBounds below does not lead
    // childBoundsChanged into another setSize.
    const juce::ScopedValueSetter<bool> resizing(isResizing, true);

    auto area = getLocalBounds();
    const int h = deviceSelector.getItemHeight();

    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        const auto width = (float) getWidth();
        // The button spans 35% to 95% of the width, half a row down; the label attached on its
        // left sits in the space before it.
        shouldMuteButton.setBounds((int) (0.35f * width), h / 2, (int) (0.6f * width), h);
        area.removeFromTop(h);
        area.removeFromTop(h / 2);
    }

    if (deviceNotice.isVisible())
        deviceNotice.setBounds(area.removeFromTop(h * noticeLines).reduced(8, 0));

    deviceSelector.setBounds(area);
}

void StndlPluginHolder::SettingsComponent::childBoundsChanged(juce::Component* child)
{
    // When the selector changes its own height, the page follows; changes made by resized itself
    // are ignored through isResizing.
    if (! isResizing && child == &deviceSelector)
        setToRecommendedSize();
}

void StndlPluginHolder::SettingsComponent::setToRecommendedSize()
{
    setSize(getWidth(), deviceSelector.getHeight() + rowsAboveSelector());
}

void StndlPluginHolder::SettingsComponent::changeListenerCallback(juce::ChangeBroadcaster*)
{
    const bool wasVisible = deviceNotice.isVisible();
    const int linesBefore = noticeLines;
    updateDeviceNotice();
    // The page resizes only when the notice appears, vanishes or changes its line count. resized
    // is also called directly so the children are laid out even if setSize leaves the size
    // unchanged.
    if (wasVisible != deviceNotice.isVisible() || linesBefore != noticeLines)
    {
        setToRecommendedSize();
        resized();
    }
}

void StndlPluginHolder::SettingsComponent::updateDeviceNotice()
{
    juce::StringArray problems;
    problems.add(owner.getAudioDeviceProblem());
    problems.add(owner.getSettingsProblem());
    // An empty string stands for no problem, so after this only real problems are counted and
    // shown.
    problems.removeEmptyStrings();

    // Each problem gets two rows: the sentences are longer than the page is wide.
    noticeLines = 2 * problems.size();
    deviceNotice.setText(problems.joinIntoString("\n"), juce::dontSendNotification);
    deviceNotice.setVisible(! problems.isEmpty());
}

} // namespace cmn
