#pragma once

#include <JuceHeader.h>

namespace cmn
{

// The small cross button at the right end of a FullClientDialog's title band.
class DismissButton : public juce::Button
{
public:
    DismissButton();

    // Colour the cross is filled with for the given state (alpha replaced by pressedAlpha
    // while pressed or disabled).
    juce::Colour getCrossColour(bool highlighted, bool down) const;

    juce::Path crossPath;
    float pressedAlpha = 0.6f;

protected:
    void clicked() override;
    void paintButton(juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                     bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DismissButton)
};

} // namespace cmn
