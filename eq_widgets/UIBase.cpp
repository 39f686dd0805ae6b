/*
 * Holds the shared style record's colour lookups and the drawing helpers the widgets share.
 * makeBoxStyle picks the fills and text colours for a control body, drawBox paints the body with
 * optional edge lines, and textColourFor chooses the text colour from the enabled, on and hover
 * state. The buttons and the combobox call them in that order.
 */
#include "eq_widgets/UIBase.h"
#include "engine/eq/constants/ColourScheme.h"

namespace peq
{
UIBase::UIBase(std::uint64_t schemeIndex, float base)
    : baseSize(base), colourSchemeIndex(schemeIndex)
{
    // Sixteen entries, which getBandColour cycles through.
    for (juce::uint32 argb : { 0xff4bff32u, 0xff3091e3u, 0xffc42fe4u, 0xfff51e1eu, 0xff561ef5u, 0xffc0ff14u,
                               0xff14baffu, 0xff14ffaeu, 0xff6bb55eu, 0xff5d8eb6u, 0xffa65cb7u, 0xffbf5454u,
                               0xff0b54bfu, 0xffa7c44fu, 0xff4fa2c4u, 0xff4fc49bu })
        bandColours.add(juce::Colour(argb));
}

juce::Colour UIBase::getBandColour(int band) const
{
    const int n = bandColours.size();
    // The double modulo also wraps negative bands: with 16 colours, band -1 gives 15 and band 17
    // gives 1.
    return bandColours[((band % n) + n) % n];
}

juce::Colour UIBase::getSchemeColour(size_t entry) const
{
    // Out-of-range values clamp: the scheme index to the last row and the entry to index 21. The
    // index is read atomically, so another thread may change it.
    const auto row = (size_t) juce::jmin<std::uint64_t>(colourSchemeIndex.load(), colourSchemes.size() - 1);
    return colourSchemes[row][juce::jmin(entry, (size_t) 21)];
}

juce::Colour schemeTextColour(const UIBase& style, juce::uint8 alpha)
{
    return style.getSchemeColour(0).withAlpha(alpha);
}

BoxStyle makeBoxStyle(const UIBase& style, bool pressed, bool highlighted)
{
    BoxStyle box;
    // Pressed wins over highlighted, so a held control never shows the hover fill.
    if (pressed)
    {
        box.fillTop = style.fillTopPressed;
        box.fillBottom = style.fillBottomPressed;
    }
    else if (highlighted)
    {
        box.fillTop = style.fillTopHighlighted;
        box.fillBottom = style.fillBottomHighlighted;
    }
    else
    {
        box.fillTop = style.fillTop;
        box.fillBottom = style.fillBottom;
    }
    // Text alphas are 0x80 for normal, 0xbf for hover, 0xff for on and 0x40 for disabled.
    box.normalText = schemeTextColour(style, 0x80);
    box.hoverText = schemeTextColour(style, 0xbf);
    box.onText = schemeTextColour(style, 0xff);
    box.disabledText = schemeTextColour(style, 0x40);
    // The line thickness is 6% of the base size, so a base of 20 gives 1.2 pixels.
    box.lineThickness = style.getBaseSize() * 0.06f;
    box.fontHeight = style.getBaseSize();
    return box;
}

void drawBox(const UIBase& style, juce::Graphics& g, juce::Rectangle<float> area, const BoxStyle& box)
{
    // The corner radius is 15% of the base size.
    const float r = style.getBaseSize() * 0.15f;
    const float t = box.lineThickness;

    // Equal colours skip the gradient; otherwise the fill runs vertically from the area's top to
    // its bottom.
    if (box.fillTop == box.fillBottom)
        g.setColour(box.fillTop);
    else
        g.setGradientFill(juce::ColourGradient(box.fillTop, area.getX(), area.getY(), box.fillBottom, area.getX(),
                                               area.getBottom(), false));

    // The saved state restores the clip and colour when the function returns.
    const juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(area.toNearestInt());
    g.fillRoundedRectangle(area, r);

    if (t > 0.0f)
    {
        // Both outlines share one size and are offset for a bevel: the dark edge sits half a
        // thickness down, the light edge one and a half. Each is skipped when transparent, and
        // both are clipped to the area.
        const float w = area.getWidth() - t, h = area.getHeight() - 2.0f * t;
        if (! box.lightEdge.isTransparent())
        {
            g.setColour(box.lightEdge);
            g.drawRoundedRectangle(area.getX() + t / 2.0f, area.getY() + 1.5f * t, w, h, r, t);
        }
        if (! box.darkEdge.isTransparent())
        {
            g.setColour(box.darkEdge);
            g.drawRoundedRectangle(area.getX() + t / 2.0f, area.getY() + t / 2.0f, w, h, r, t);
        }
    }
}

juce::Colour textColourFor(const BoxStyle& box, bool enabled, bool on, bool highlighted)
{
    // Disabled wins over on, and on wins over hover; hovering over an on control brightens its
    // text.
    if (! enabled)
        return box.disabledText;
    if (on)
        return highlighted ? box.onText.brighter(0.25f) : box.onText;
    return highlighted ? box.hoverText : box.normalText;
}
} // namespace peq
