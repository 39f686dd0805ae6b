#pragma once

#include <JuceHeader.h>

// A drawing surface that renders at `oversample` times the target size and reduces the result
// with a box filter, for smoother edges on thin arcs and small shapes than the rasteriser
// gives at 1:1. Draw into `g` in target-size coordinates.
class Canvas
{
public:
    Canvas (int width, int height, int oversample = 3);

    juce::Graphics& graphics() noexcept { return g; }
    juce::Image finish() const;

private:
    int width, height, factor;
    juce::Image big;
    juce::Graphics g;
};

namespace art
{
    // The artwork's palette: a dark slate theme with a blue and an amber accent.
    const juce::Colour background   { 0xff10161d };
    const juce::Colour panel        { 0xff161e27 };
    const juce::Colour plate        { 0xff1b2530 };
    const juce::Colour border       { 0xff2c3847 };
    const juce::Colour textLight    { 0xffe6edf3 };
    const juce::Colour textDim      { 0xff8597ab };
    const juce::Colour accent       { 0xff4c9dff };
    const juce::Colour accentLight  { 0xff81b1ff };
    const juce::Colour amber        { 0xffffb340 };
    const juce::Colour bypassRed    { 0xffe5484d };

    juce::Font font (bool bold, float height);
    void setFontFolder (const juce::File& folder);

    // A soft round glow: concentric circles of falling alpha.
    void drawGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float strength = 1.0f);
}
