/*
 * Shows the update-check message beside a painted question-mark disc, with an Ok button, inside a
 * FullClientDialog over the editor. getIconBounds, getTextBounds and paint all derive their
 * rectangles from contentArea, so what is drawn matches what the getters report. Ok posts the
 * close to the message loop, guarded by a SafePointer.
 */
#include "standalone/update/VersionIsAppOfDateDialog.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    // The content area of paint: the dialog less a 40 pixel strip at the bottom, less 10 pixels
    // on every side, never of negative size.
    juce::Rectangle<int> contentArea(int width, int height)
    {
        // At 500 x 200 this gives (10, 10, 480, 140). Any height up to 60 gives an area of zero
        // height.
        return { 10, 10, juce::jmax(0, width - 20), juce::jmax(0, height - juce::jmin(height, 40) - 20) };
    }
}

VersionIsAppOfDateDialog::VersionIsAppOfDateDialog(juce::Component* ownerComponent, const juce::String& text)
    : owner(ownerComponent), message(text)
{
    addAndMakeVisible(okButton);

    okButton.onClick = [this] {
        juce::Component::SafePointer<juce::Component> self(this);
        // The close is posted to the message thread instead of being done inside the click. The
        // SafePointer skips it when the dialog has been deleted by then.
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                FullClientDialog::closeFromContent(self.getComponent());
        });
    };
}

VersionIsAppOfDateDialog::~VersionIsAppOfDateDialog() = default;

juce::Rectangle<int> VersionIsAppOfDateDialog::getIconBounds() const
{
    const auto area = contentArea(getWidth(), getHeight());
    const int side = juce::jmin(area.getWidth(), area.getHeight());
    // At 500 x 200: side is 140 and inset is 23, which gives (33, 33, 94, 94).
    const int inset = area.getHeight() / 6;
    return { area.getX() + inset, area.getY() + inset, juce::jmax(0, side - 2 * inset),
             juce::jmax(0, area.getHeight() - 2 * inset) };
}

juce::Rectangle<int> VersionIsAppOfDateDialog::getTextBounds() const
{
    const auto area = contentArea(getWidth(), getHeight());
    const int side = juce::jmin(area.getWidth(), area.getHeight());
    // The text starts 10 pixels right of the side square, at a fixed y of 30. At 500 x 200 this
    // gives (150, 30, 340, 100).
    return { side + 10, 30, area.getWidth() - side, juce::jmax(0, area.getHeight() - 40) };
}

void VersionIsAppOfDateDialog::paint(juce::Graphics& g)
{
    const auto* laf = PluginLookAndFeel::getInstance();
    g.fillAll(laf->windowColour);

    const auto iconBounds = getIconBounds().toFloat();
    if (! iconBounds.isEmpty())
    {
        // A disc with the question mark cut out of it.
        juce::Path icon;
        icon.addEllipse(iconBounds);

        juce::GlyphArrangement glyphs;
        // The font height is kept within 0.1 to 10000, so even a tiny icon still gets a usable
        // font.
        glyphs.addLineOfText(laf->boldFont.withHeight(juce::jlimit(0.1f, 10000.0f, iconBounds.getHeight() * 0.9f)),
                             "?", 0.0f, 0.0f);
        juce::Path mark;
        glyphs.createPath(mark);
        if (! mark.isEmpty())
        {
            // The mark is scaled to fit the disc, keeping its proportions, and centred in it.
            mark.applyTransform(mark.getTransformToScaleToFit(iconBounds, true, juce::Justification::centred));
            icon.addPath(mark);
        }

        // Even-odd filling leaves unfilled the part where the glyph overlaps the disc, which cuts
        // the mark out.
        icon.setUsingNonZeroWinding(false);
        g.setColour(juce::Colour(0x6600b0b9));
        g.fillPath(icon);
    }

    const auto textBounds = getTextBounds();
    g.setColour(laf->mainTextColour);
    g.setFont(laf->regularFont);
    // At most 8 lines of text. The minimum scale of 1.0 means the text is never squeezed
    // horizontally to make it fit.
    g.drawFittedText(message, textBounds, juce::Justification::centredLeft, 8, 1.0f);
}

void VersionIsAppOfDateDialog::resized()
{
    const auto area = getLocalBounds().reduced(10);
    const int w = area.getWidth();
    const int h = juce::jmin(area.getHeight(), 24);
    // The button spans the fourth to seventh elevenths of the inner width, is at most 24 pixels
    // high, and sits on the inner bottom edge. At 500 x 200: w is 480, x is 10 + 43 * 4 = 182,
    // width is 129, and y is 166.
    const int x = 10 + (w / 11) * 4;
    const int width = juce::jmax(0, juce::jmin((w / 11) * 3, area.getRight() - x));
    okButton.setBounds(x, area.getBottom() - h, width, h);
}

juce::Component::SafePointer<FullClientDialog> showVersionMessageDialog(juce::Component* editor,
                                                                         const juce::String& message)
{
    if (editor == nullptr)
        return {};

    auto* dialog = new VersionIsAppOfDateDialog(editor, message);
    dialog->setSize(500, 200);

    FullClientDialog::Options options;
    options.showDismissButton = true;
    options.closeOnOutsideClick = true;
    return FullClientDialog::launch(editor, "Latest Version Checker", dialog, options);
}

} // namespace cmn
