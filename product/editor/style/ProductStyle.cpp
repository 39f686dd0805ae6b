/*
 * Replaces the library's default style values with the product's base size, colour scheme, accent
 * colour and bar opacities.
 */
#include "product/editor/style/ProductStyle.h"

namespace sorvane_style
{
void applyProductStyle(peq::UIBase& style)
{
    style.baseSize = baseSize;
    style.colourSchemeIndex = colourSchemeIndex;
    style.accent = juce::Colour(accent);
    style.barAlpha = 0.75f;
    style.barAlphaHover = 1.0f;
}
} // namespace sorvane_style
