/*
 * Draws a horizontal slider as a bordered box filled by an accent bar, with a value label and a
 * caption over the same bounds. The inner slider takes no clicks itself. This component receives
 * the mouse events and forwards them to the slider, refreshing the value text after each one.
 * Hovering shows the value and hides the caption. Leaving fades back to the caption through an
 * animator, and a SafePointer guards the callback.
 */
#include "eq_widgets/LinearSlider.h"

namespace peq
{
LinearSlider::LinearSliderLookAndFeel::LinearSliderLookAndFeel(LinearSlider* o, UIBase* s) : owner(o), style(s)
{
}

juce::uint8 LinearSlider::LinearSliderLookAndFeel::barAlpha(const UIBase& style, bool hot)
{
    // Example: an alpha of 0.5 gives 127.5, which rounds to 128. Values outside 0 to 1 clamp to 0
    // or 255.
    const float a = hot ? style.barAlphaHover : style.barAlpha;
    if (a <= 0.0f)
        return 0;
    if (a >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt(a * 255.0f);
}

void LinearSlider::LinearSliderLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                                             float sliderPos, float, float, juce::Slider::SliderStyle,
                                                             juce::Slider&)
{
    // Inset of the bar from the box edge, 6% of the base size.
    const float t = style->getBaseSize() * 0.06f;
    const juce::Rectangle<float> area((float) x, (float) y, (float) width, (float) height);
    if (! owner->getBackground().isTransparent())
    {
        g.setColour(owner->getBackground());
        g.fillRect(area);
    }

    auto track = makeBoxStyle(*style, true, false);
    drawBox(*style, g, area, track);

    // The bar is as wide as the slider position's share of the width. A zero width gives no bar,
    // and so no division by zero.
    const float barWidth = width > 0 ? juce::jmax(0.0f, sliderPos / (float) width * area.getWidth()) : 0.0f;
    // Example: at width 200 with a position of 50, the bar is 50 - 2t wide, inset by t on every
    // side.
    const juce::Rectangle<float> bar(area.getX() + t, area.getY() + t, juce::jmax(0.0f, barWidth - 2.0f * t),
                                     juce::jmax(0.0f, area.getHeight() - 2.0f * t));

    // The bar uses the hover alpha while the mouse is over the slider or dragging it.
    const auto alpha = barAlpha(*style, owner->isMouseOverOrDragging(true));
    auto barStyle = track;
    barStyle.fillTop = style->accent.withAlpha(alpha);
    barStyle.fillBottom = style->accent.darker(0.5f).withAlpha(alpha);
    drawBox(*style, g, bar, barStyle);
}

// The slider gets the whole bounds, with no room kept for a text box.
juce::Slider::SliderLayout LinearSlider::LinearSliderLookAndFeel::getSliderLayout(juce::Slider& s)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = s.getLocalBounds();
    return layout;
}

LinearSlider::LinearSlider(const juce::String& caption, UIBase& s, Animator::Clock clock)
    : style(&s),
      lookAndFeel(this, &s),
      captionLabel(s, {}),
      valueLabel(s, {}),
      animator(30, std::move(clock))
{
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider.setDoubleClickReturnValue(true, 0.0);
    slider.setScrollWheelEnabled(true);
    // Clicks reach this component instead, which passes them on to the slider.
    slider.setInterceptsMouseClicks(false, false);
    slider.setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(slider);

    valueLabel.setText(formatValueText(slider), juce::dontSendNotification);
    // The value label starts fully transparent.
    valueLabel.getLabelLookAndFeel().textOpacity = 0.0f;
    valueLabel.getLabelLookAndFeel().textScale = 1.0f;
    addAndMakeVisible(valueLabel);

    captionLabel.setText(caption, juce::dontSendNotification);
    captionLabel.getLabelLookAndFeel().textScale = 1.0f;
    addAndMakeVisible(captionLabel);

    setInterceptsMouseClicks(true, false);
}

LinearSlider::~LinearSlider()
{
    // The slider must not keep a pointer to the look-and-feel member once this object is being
    // destroyed.
    slider.setLookAndFeel(nullptr);
}

juce::String LinearSlider::formatValueText(juce::Slider& source) const
{
    const double v = source.getValue();
    // A formatter set by the caller replaces all of the formatting below.
    if (valueFormatter)
        return valueFormatter(v);

    juce::String s = source.getTextFromValue(v);
    if (valueTextMode == decibelMode)
    {
        // Example: a value of 3 with text "3" becomes "+3 dB".
        if (v > 0.0 && ! s.contains("+"))
            s = "+" + s;
        if (! s.containsIgnoreCase("db"))
            s << " dB";
        return s;
    }

    // Outside dB mode the text is cut to four characters. Below 10000 with a decimal point it is
    // rebuilt from the value and cut to five, so 123.456 shows "123.4". From 10000 on, 12345 shows
    // "12.3K".
    juce::String text = s.substring(0, 4);
    if (v < 10000.0)
    {
        if (text.contains("."))
            text = juce::String(v).substring(0, 5);
    }
    else
    {
        text = juce::String(v / 1000.0).substring(0, 4) + "K";
    }
    return text;
}

void LinearSlider::setBackground(juce::Colour colour)
{
    background = colour;
    // The component turns opaque for a solid colour but is never made non-opaque again here.
    if (! colour.isTransparent())
        setOpaque(true);
    repaint();
}

void LinearSlider::setOpacities(float value, float caption)
{
    valueLabel.getLabelLookAndFeel().textOpacity = value;
    captionLabel.getLabelLookAndFeel().textOpacity = caption;
}

void LinearSlider::refreshValueText()
{
    valueLabel.setText(formatValueText(slider), juce::dontSendNotification);
}

void LinearSlider::mouseMove(const juce::MouseEvent& e)
{
    slider.mouseMove(forSlider(e));
}

void LinearSlider::mouseEnter(const juce::MouseEvent& e)
{
    // On entering, the value shows fully and the caption hides. A running fade is dropped without
    // jumping to its end.
    setOpacities(1.0f, 0.0f);
    slider.mouseEnter(forSlider(e));
    refreshValueText();
    {
        const juce::ScopedLock sl(animator.lock);
        animator.cancelAnimation(fadeAnimationId, false);
    }
    valueLabel.repaint();
    captionLabel.repaint();
}

void LinearSlider::mouseExit(const juce::MouseEvent& e)
{
    captionLabel.getLabelLookAndFeel().textOpacity = 0.0f;
    slider.mouseExit(forSlider(e));

    // The lock is held across the check and the add, so two exits cannot start two fades. A fade
    // already running is left to go on.
    const juce::ScopedLock sl(animator.lock);
    if (animator.isAnimating(fadeAnimationId))
        return;

    juce::Component::SafePointer<LinearSlider> safe(this);
    // The value runs from 1.5 down to 0 over a second but is capped at 1. It stays fully shown for
    // the first third; after that, at 500 ms for example, the value shows at 0.75 and the caption
    // at 0.25.
    animator.addAnimation(std::make_unique<ParametricAnimation>(
        fadeAnimationId, 1.5, 0.0, 1000.0,
        [safe](double x)
        {
            if (auto* self = safe.getComponent())
            {
                const float shown = (float) juce::jmin(x, 1.0);
                self->setOpacities(shown, 1.0f - shown);
                self->valueLabel.repaint();
                self->captionLabel.repaint();
            }
        }));
}

void LinearSlider::mouseDown(const juce::MouseEvent& e)
{
    slider.mouseDown(forSlider(e));
    refreshValueText();
}

void LinearSlider::mouseDrag(const juce::MouseEvent& e)
{
    // Drags and double-clicks reach the slider only while it is enabled; the other events always
    // do.
    if (slider.isEnabled())
        slider.mouseDrag(forSlider(e));
    refreshValueText();
}

void LinearSlider::mouseUp(const juce::MouseEvent& e)
{
    slider.mouseUp(forSlider(e));
    refreshValueText();
}

void LinearSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (slider.isEnabled())
        slider.mouseDoubleClick(forSlider(e));
    refreshValueText();
}

void LinearSlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    slider.mouseWheelMove(forSlider(e), wheel);
    refreshValueText();
}

void LinearSlider::paint(juce::Graphics& g)
{
    if (! background.isTransparent())
        g.fillAll(background);
}

void LinearSlider::resized()
{
    const auto bounds = getLocalBounds();
    slider.setBounds(bounds);
    // Both labels lie over the whole slider, and their opacities decide which one is seen.
    valueLabel.setBounds(bounds);
    captionLabel.setBounds(bounds);
}
} // namespace peq
