/*
 * Builds the text-and-buttons content of a message box. The constructor measures the wrapped
 * message to size the box, resized lines the buttons up at the bottom right, and paint draws the
 * message above them. A button click closes the enclosing overlay before the result callback runs
 * from the message loop.
 */
#include "plugin_core/dialog/MessageBox.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
constexpr int boxMargin = 10;
constexpr int buttonWidth = 100;
constexpr int buttonGap = 10;

// Wraps by word to `width` in the look and feel's regular font. The constructor and paint both use
// it, so the measured and the drawn heights agree.
juce::TextLayout layoutMessage(const juce::String& text, float width)
{
    auto* laf = PluginLookAndFeel::getInstance();
    juce::AttributedString s;
    s.setJustification(juce::Justification::topLeft);
    s.setWordWrap(juce::AttributedString::byWord);
    s.append(text, laf->regularFont, laf->mainTextColour);
    juce::TextLayout layout;
    layout.createLayout(s, width);
    return layout;
}
} // namespace

FullClientDialog::MessageBox::MessageBox(const juce::String& text, const juce::StringArray& buttonTexts,
                                         ResultCallback resultCallback, int width)
    : message(text), onResult(std::move(resultCallback))
{
    for (int i = 0; i < buttonTexts.size(); ++i)
    {
        auto* b = buttons.add(new juce::TextButton(buttonTexts[i]));
        b->onClick = [this, i] { buttonPressed(i); };
        addAndMakeVisible(b);
    }

    auto* laf = PluginLookAndFeel::getInstance();
    const int innerWidth = juce::jmax(1, width - 2 * boxMargin);
    textHeight = (int) std::ceil(layoutMessage(message, (float) innerWidth).getHeight());
    // The height is the text plus one button row, each with a margin around it.
    setSize(width, boxMargin + textHeight + boxMargin + laf->getStdButtonHeight() + boxMargin);
}

void FullClientDialog::MessageBox::buttonPressed(int index)
{
    FullClientDialog::closeFromContent(this);

    // The queued call keeps its own copy of the callback, and the SafePointer stops it from
    // running once the box is gone.
    juce::Component::SafePointer<MessageBox> self(this);
    auto callback = onResult;
    juce::MessageManager::callAsync([self, callback, index]
    {
        if (self != nullptr && callback)
            callback(index);
    });
}

void FullClientDialog::MessageBox::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().reduced(boxMargin).withHeight(textHeight).toFloat();
    layoutMessage(message, area.getWidth()).draw(g, area);
}

void FullClientDialog::MessageBox::resized()
{
    auto* laf = PluginLookAndFeel::getInstance();
    const int h = laf->getStdButtonHeight();
    const int n = buttons.size();
    // Right-aligns the row: with width 400 and two buttons, x starts at 400 - 10 - 200 - 10 = 180,
    // so the buttons sit at 180 and 290. jmax keeps the gap count at zero when there are no
    // buttons.
    int x = getWidth() - boxMargin - n * buttonWidth - juce::jmax(0, n - 1) * buttonGap;
    const int y = getHeight() - boxMargin - h;
    for (auto* b : buttons)
    {
        b->setBounds(x, y, buttonWidth, h);
        x += buttonWidth + buttonGap;
    }
}

} // namespace cmn
