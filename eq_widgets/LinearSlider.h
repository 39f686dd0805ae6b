// The equaliser library's horizontal slider: a flat bar whose filled part shows the value, with a
// caption across it. Under the mouse the caption gives way to the value text; after the mouse
// leaves, the value text stays for a third of a second and then cross-fades back to the caption.
// The value lives in the inner juce::Slider, which owners bind to a parameter.
#pragma once

#include "eq_widgets/Animator.h"
#include "eq_widgets/TextLabel.h"
#include "eq_widgets/UIBase.h"

#include <JuceHeader.h>
#include <functional>

namespace peq
{
class LinearSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int fadeAnimationId = 1;
    static constexpr int decibelMode = 1;

    class LinearSliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        LinearSliderLookAndFeel(LinearSlider* owner, UIBase* style);

        void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                              float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                              juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;

        // Opacity byte of the value bar, hot while the slider is under the mouse or dragged.
        static juce::uint8 barAlpha(const UIBase& style, bool hot);

    private:
        LinearSlider* owner;
        UIBase* style;
    };

    // The clock drives the fade (milliseconds); the millisecond counter when empty.
    LinearSlider(const juce::String& caption, UIBase& style, Animator::Clock clock = {});
    ~LinearSlider() override;

    juce::String formatValueText(juce::Slider& source) const;

    void setBackground(juce::Colour colour);
    juce::Colour getBackground() const noexcept { return background; }
    void setValueTextMode(int mode) noexcept { valueTextMode = mode; }

    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    std::function<juce::String(double)> valueFormatter;

private:
    UIBase* style;
    juce::Colour background { 0x00000000 };
    int valueTextMode = 0;
    LinearSliderLookAndFeel lookAndFeel;

public:
    juce::Slider slider;
    TextLabel captionLabel;
    TextLabel valueLabel;
    Animator animator;

private:
    juce::MouseEvent forSlider(const juce::MouseEvent& e) { return e.getEventRelativeTo(&slider); }
    void refreshValueText();
    void setOpacities(float value, float caption);

    JUCE_DECLARE_NON_COPYABLE(LinearSlider)
};
} // namespace peq
