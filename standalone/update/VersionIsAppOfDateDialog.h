#pragma once

#include <JuceHeader.h>

#include "plugin_core/dialog/FullClientDialog.h"

namespace cmn
{

// A message about the update check with a question-mark icon and an "Ok" button, shown in an
// editor's FullClientDialog by showVersionMessageDialog. "Ok" closes that overlay.
class VersionIsAppOfDateDialog : public juce::Component
{
public:
    VersionIsAppOfDateDialog(juce::Component* owner, const juce::String& message);
    ~VersionIsAppOfDateDialog() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    const juce::String& getMessage() const noexcept { return message; }
    juce::TextButton& getOkButton() noexcept { return okButton; }

    // Where paint puts the icon and the message text for the current size.
    juce::Rectangle<int> getIconBounds() const;
    juce::Rectangle<int> getTextBounds() const;

private:
    juce::Component::SafePointer<juce::Component> owner;
    juce::String message;
    juce::TextButton okButton { "Ok" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VersionIsAppOfDateDialog)
};

// Shows `message` in a VersionIsAppOfDateDialog of 500 x 200 inside a FullClientDialog titled
// "Latest Version Checker" over `editor`, with the dismiss button and closing by an outside
// click. Nothing is shown without an editor. Returns the overlay (empty when nothing is shown).
juce::Component::SafePointer<FullClientDialog> showVersionMessageDialog(juce::Component* editor,
                                                                         const juce::String& message);

} // namespace cmn
