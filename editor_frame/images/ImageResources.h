#pragma once

#include <JuceHeader.h>

#include <memory>

namespace cmn
{

// Turning entries of the embedded resource store into images, drawables and icon buttons.
// Message thread; nothing is reported: a missing or undecodable resource gives a null image, a
// null drawable or a button without images.

// Decodes the resource with whichever image format recognises it.
juce::Image loadImageResource(int resourceId);

// A drawable from SVG text; null unless the outer element is an "svg" element (any case).
std::unique_ptr<juce::Drawable> createSvgDrawable(const void* data, size_t size);

// createSvgDrawable of an embedded resource; null when the store has no such id.
std::unique_ptr<juce::Drawable> loadSvgResource(int resourceId);

// An image-fitted drawable button (edge indent 3) whose opaque black shapes are drawn in the
// given colours for the normal, over, down, disabled and toggled-on states.
std::unique_ptr<juce::DrawableButton> createSvgButton(int resourceId, juce::Colour normal, juce::Colour over,
                                                      juce::Colour down, juce::Colour disabled,
                                                      juce::Colour normalOn);

// createSvgButton with the shared palette's icon colours; the button is not opaque, so the look
// and feel draws only a hover or pressed background behind the icon.
std::unique_ptr<juce::DrawableButton> makeIconButton(int resourceId);

} // namespace cmn
