// Reading the colour an icon is drawn in.
#pragma once

#include <JuceHeader.h>

#include <map>

namespace icon_pixels
{
// The colour most of the image's well covered pixels (alpha above 0x70) have.
inline juce::uint32 dominantOpaqueColour(const juce::Image& image)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt(x, y); c.getAlpha() > 0x70)
                ++counts[c.getARGB()];
    juce::uint32 best = 0;
    int bestCount = 0;
    for (auto [colour, n] : counts)
        if (n > bestCount)
            best = colour, bestCount = n;
    return best;
}

// The dominant colour of a drawable drawn alone into 64 x 64 pixels; 0 without a drawable.
inline juce::uint32 drawnColour(const juce::Drawable* drawable)
{
    if (drawable == nullptr)
        return 0;
    // A copy without the place its button gave it.
    const auto copy = drawable->createCopy();
    copy->setTransform({});
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g(image);
        copy->drawWithin(g, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    return dominantOpaqueColour(image);
}
} // namespace icon_pixels
