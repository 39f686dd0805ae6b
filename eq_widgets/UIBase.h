// The style record every equaliser control and panel reads while painting, the per-paint body
// style derived from it and the painter of a control body.
#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <cstdint>

namespace peq
{
class UIBase
{
public:
    UIBase(std::uint64_t colourSchemeIndex, float baseSize);

    // Colour of band i (the list repeats every 16 bands).
    juce::Colour getBandColour(int band) const;

    // Entry of the selected row of the equaliser colour schemes.
    juce::Colour getSchemeColour(size_t entry) const;

    float getBaseSize() const noexcept { return baseSize.load(); }

    juce::Array<juce::Colour> bandColours;
    juce::Colour background { 0xff2d2d2d };
    juce::Colour contrast = background.contrasting(0.4f);
    juce::Colour highlight { 0x26ffffff };
    juce::Colour text { 0xffcacaca };
    float fontRatio = 1.0f;
    float proportion1 = 0.5f;
    float proportion2 = 0.5f;
    juce::Colour accent { 0xffffc000 };
    float barAlpha = 0.6f;
    float barAlphaHover = 0.75f;
    juce::Colour grey1 { 0xff1d1d1d };
    juce::Colour grey2 { 0xff5c5c5c };
    juce::Colour grey3 { 0xff2d2d2d };
    juce::Colour grey4 { 0xff323232 };
    juce::Colour fillTopHighlighted { 0xff404040 };
    juce::Colour fillBottomHighlighted { 0xff303030 };
    juce::Colour fillTop { 0xff4a4a4a };
    juce::Colour fillBottom { 0xff3a3a3a };
    juce::Colour fillTopPressed { 0xff292929 };
    juce::Colour fillBottomPressed { 0xff1d1d1d };
    std::atomic<float> baseSize;
    std::atomic<std::uint64_t> colourSchemeIndex;

    JUCE_DECLARE_NON_COPYABLE(UIBase)
};

// The drawing style of one control body for one paint call.
struct BoxStyle
{
    juce::Colour fillTop;
    juce::Colour fillBottom;
    juce::Colour lightEdge { 0xff5c5c5c };
    juce::Colour darkEdge { 0xff1d1d1d };
    juce::Colour normalText;
    juce::Colour hoverText;
    juce::Colour onText;
    juce::Colour disabledText;
    float lineThickness = 0.0f;
    float fontHeight = 0.0f;
};

BoxStyle makeBoxStyle(const UIBase& style, bool pressed, bool highlighted);

// Draws a control body: a rounded, filled rectangle with a light and a dark outline.
void drawBox(const UIBase& style, juce::Graphics& g, juce::Rectangle<float> area, const BoxStyle& box);

// Text and icon colour of a control: disabled, on (brighter while under the mouse), hovered or at rest.
juce::Colour textColourFor(const BoxStyle& box, bool enabled, bool on, bool highlighted);

// The scheme text colour at the given alpha byte (0x80 rest, 0xbf hover, 0xff on, 0x40 disabled).
juce::Colour schemeTextColour(const UIBase& style, juce::uint8 alpha);
} // namespace peq
