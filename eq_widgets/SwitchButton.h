// The equaliser library's two-way switch: one control body split into halves that show its first
// and second text; the half matching the toggle state looks pressed and shows its text larger.
#pragma once

#include "eq_widgets/UIBase.h"

#include <JuceHeader.h>

namespace peq
{
class SwitchButton : public juce::Button
{
public:
    SwitchButton(UIBase& style, const juce::StringArray& texts);

    void setNormalColour(juce::Colour colour) { normalColour = colour; repaint(); }
    void setOnColour(juce::Colour colour) { onColour = colour; repaint(); }
    void setBackground(juce::Colour colour);

    // The two halves of a switch of the given size.
    static juce::Rectangle<float> leftHalf(float width, float height);
    static juce::Rectangle<float> rightHalf(float width, float height);

protected:
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

private:
    UIBase* style;
    juce::StringArray texts;
    juce::Colour normalColour { 0x00000000 };
    juce::Colour onColour { 0x00000000 };
    juce::Colour background { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE(SwitchButton)
};
} // namespace peq
