// Helpers shared by the widget tests: the style record as this program sets it up, synthesised
// mouse events and snapshots of a component painted by the software renderer.
#pragma once

#include "eq_widgets/UIBase.h"

#include <JuceHeader.h>
#include <memory>

namespace widgettest
{
// Built with scheme 0 and base 18, then set to scheme 1, base 14, the product's accent and bar
// opacities, as every owner of a style record in this program does.
inline std::unique_ptr<peq::UIBase> productStyle()
{
    auto style = std::make_unique<peq::UIBase>(0, 18.0f);
    style->colourSchemeIndex = 1;
    style->baseSize = 14.0f;
    style->accent = juce::Colour(0xff42a2c8);
    style->barAlpha = 0.75f;
    style->barAlphaHover = 1.0f;
    return style;
}

inline juce::MouseEvent mouseEvent(juce::Component& c, juce::Point<float> pos)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, {},
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                            juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, false);
}

// The component painted on a transparent image at scale 1.
inline juce::Image snapshot(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
    return image;
}

// Largest alpha of any pixel of the image.
inline int maxAlpha(const juce::Image& image)
{
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            best = juce::jmax(best, (int) image.getPixelAt(x, y).getAlpha());
    return best;
}

inline bool near(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}
} // namespace widgettest
