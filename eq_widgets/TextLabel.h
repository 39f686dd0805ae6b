// The equaliser library's text display: a label drawn in the scheme text colour at a height
// derived from the style record, with a text opacity and scale its owner can change from any
// thread; and a strip of one to three such labels.
#pragma once

#include "eq_widgets/UIBase.h"

#include <JuceHeader.h>
#include <atomic>
#include <memory>

namespace peq
{
class TextLabel;

class LabelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LabelLookAndFeel(UIBase* style, TextLabel* owner);

    void drawLabel(juce::Graphics& g, juce::Label& label) override;

    // The text colour for the label's enabled state and the current opacity.
    juce::Colour textColour(const juce::Label& label) const;
    float fontHeight() const;

    std::atomic<float> textOpacity { 1.0f };
    std::atomic<float> textScale { 1.0f };
    UIBase* style;
    TextLabel* owner;
};

class TextLabel : public juce::Label
{
public:
    TextLabel(UIBase& style, const juce::String& text);
    ~TextLabel() override;

    LabelLookAndFeel& getLabelLookAndFeel() noexcept { return lookAndFeel; }

private:
    UIBase* style;
    LabelLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE(TextLabel)
};

class LinearSliderLabel : public juce::Component
{
public:
    LinearSliderLabel(const juce::StringArray& texts, UIBase& style);
    ~LinearSliderLabel() override;

    void setBackground(juce::Colour colour);

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<TextLabel> leftLabel, centreLabel, rightLabel;

private:
    UIBase* style;
    juce::Colour background { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE(LinearSliderLabel)
};
} // namespace peq
