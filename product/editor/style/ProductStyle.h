// The product's look for the equaliser library's widgets: the second colour scheme, a base
// size of 14 pixels, a light blue accent and value bars that brighten under the mouse.
#pragma once

#include "eq_widgets/UIBase.h"

namespace sorvane_style
{
constexpr float baseSize = 14.0f;
constexpr std::uint64_t colourSchemeIndex = 1;
constexpr juce::uint32 accent = 0xff42a2c8;

// Turns a record built with the library's defaults (scheme 0, base size 18) into the product's.
void applyProductStyle(peq::UIBase& style);
} // namespace sorvane_style
