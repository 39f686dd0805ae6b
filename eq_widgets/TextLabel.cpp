/*
 * Implements the label's drawing and the strip that holds up to three labels. The look-and-feel
 * reads the atomic opacity and scale on every paint, so a change from another thread shows on the
 * next repaint. The strip creates its labels according to how many texts it gets and stacks them
 * all over its full bounds, each justified to its own side.
 */
#include "eq_widgets/TextLabel.h"

namespace peq
{
LabelLookAndFeel::LabelLookAndFeel(UIBase* s, TextLabel* o) : style(s), owner(o)
{
}

juce::Colour LabelLookAndFeel::textColour(const juce::Label& label) const
{
    // Base alpha is 191 when enabled and 64 when disabled, then scaled by the opacity and clamped
    // into a byte; opacity 0.75 on an enabled label gives 143.
    const float alpha = label.isEnabled() ? 191.0f : 64.0f;
    const int scaled = juce::jlimit(0, 255, juce::roundToInt(alpha * textOpacity.load()));
    return style->getSchemeColour(0).withAlpha((juce::uint8) scaled);
}

float LabelLookAndFeel::fontHeight() const
{
    return juce::jlimit(0.1f, 10000.0f, style->getBaseSize() * textScale.load());
}

void LabelLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    // Nothing is drawn while the label is being edited, leaving the editor to show the text.
    if (label.isBeingEdited())
        return;
    g.setColour(textColour(label));
    g.setFont(juce::Font(fontHeight()));
    g.drawFittedText(label.getText(), label.getLocalBounds(), label.getJustificationType(), 1);
}

TextLabel::TextLabel(UIBase& s, const juce::String& text)
    : juce::Label({}, text), style(&s), lookAndFeel(&s, this)
{
    setLookAndFeel(&lookAndFeel);
    setJustificationType(juce::Justification::centred);
    // Clicks pass through to whatever lies beneath the label.
    setInterceptsMouseClicks(false, false);
}

TextLabel::~TextLabel()
{
    setLookAndFeel(nullptr);
}

LinearSliderLabel::LinearSliderLabel(const juce::StringArray& texts, UIBase& s) : style(&s)
{
    auto make = [this](const juce::String& text, juce::Justification justification)
    {
        auto label = std::make_unique<TextLabel>(*style, text);
        label->setJustificationType(justification);
        // Strip labels start at three-quarter opacity.
        label->getLabelLookAndFeel().textOpacity = 0.75f;
        addAndMakeVisible(*label);
        return label;
    };

    // Counts other than 1, 2 or 3 create no labels. Unused slots stay null, which resized checks.
    switch (texts.size())
    {
        case 1:
            centreLabel = make(texts[0], juce::Justification::centred);
            break;
        case 2:
            leftLabel = make(texts[0], juce::Justification::centredLeft);
            rightLabel = make(texts[1], juce::Justification::centredRight);
            break;
        case 3:
            leftLabel = make(texts[0], juce::Justification::centredLeft);
            centreLabel = make(texts[1], juce::Justification::centred);
            rightLabel = make(texts[2], juce::Justification::centredRight);
            break;
        default:
            break;
    }
    setOpaque(false);
}

LinearSliderLabel::~LinearSliderLabel()
{
    // The labels are released in reverse order of creation.
    rightLabel.reset();
    centreLabel.reset();
    leftLabel.reset();
}

void LinearSliderLabel::setBackground(juce::Colour colour)
{
    background = colour;
    setOpaque(! colour.isTransparent());
    repaint();
}

void LinearSliderLabel::paint(juce::Graphics& g)
{
    if (background.getAlpha() != 0)
        g.fillAll(background);
}

void LinearSliderLabel::resized()
{
    for (auto* label : { leftLabel.get(), centreLabel.get(), rightLabel.get() })
        if (label != nullptr)
            label->setBounds(getLocalBounds());
}
} // namespace peq
