#pragma once

#include <JuceHeader.h>

#include <nanovg.h>

/** An image drawn on the GPU through NanoVG: the source picture, its copy scaled to the size it
    was last drawn at and the NanoVG texture made from that copy. The copy and the texture are
    made again only when the drawn size changes. Render thread only, inside a NanoVG frame. */
struct CachedTexture
{
    juce::Image sourceImage;
    /** Size (origin 0) the source was last scaled to. */
    juce::Rectangle<int> scaledBounds;
    /** ARGB copy at scaledBounds' size, its pixels in RGBA byte order once uploaded. */
    juce::Image scaledImage;
    /** NanoVG image id; -1 when there is none. */
    int nvgImage = -1;
};

/** Draws the record's image stretched over the rectangle with the given opacity, scaling and
    uploading it first when the rectangle's rounded size differs from the last one. */
void drawCachedTexture (CachedTexture& texture, NVGcontext* ctx, juce::Rectangle<float> area, float alpha);

/** Deletes the record's NanoVG image, if it has one; the images stay. */
void releaseCachedTexture (CachedTexture& texture, NVGcontext* ctx);

/** Fills the rectangle's full width from y down by height, or down to the rectangle's bottom
    when height is 0 or less. Nothing for an empty rectangle or a band without height. */
void fillBand (NVGcontext* ctx, juce::Rectangle<float> area, juce::Colour colour, float y, float height);

/** The NanoVG colour of a JUCE colour. */
inline NVGcolor toNvgColour (juce::Colour c) noexcept
{
    return nvgRGBA (c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
}
