#pragma once

#include <JuceHeader.h>

#include <functional>

#include "plugin_core/dialog/FullClientDialog.h"

namespace cmn
{

// Text-with-buttons content for a FullClientDialog. A click on a button closes the overlay and
// then, from the message loop, hands the button's index (0 = first) to the result callback;
// nothing is called when the box is gone by then.
class FullClientDialog::MessageBox : public juce::Component
{
public:
    using ResultCallback = std::function<void(int buttonIndex)>;

    MessageBox(const juce::String& message, const juce::StringArray& buttonTexts,
               ResultCallback onResult, int width = 400);

    juce::TextButton* getButton(int index) const { return buttons[index]; }
    int getNumButtons() const noexcept { return buttons.size(); }
    const juce::String& getMessage() const noexcept { return message; }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void buttonPressed(int index);

    juce::String message;
    ResultCallback onResult;
    juce::OwnedArray<juce::TextButton> buttons;
    int textHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MessageBox)
};

} // namespace cmn
