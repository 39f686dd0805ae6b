#pragma once

#include <JuceHeader.h>

/** A resampled copy of `source` of exactly newWidth x newHeight pixels, in the native image type
    and the source's pixel format (RGB, ARGB or single-channel); the 8-bit channels, alpha
    included, are resampled independently on the calling thread. A null image for a null source,
    a size of 0 or below, or another pixel format. The source is not changed. */
juce::Image resizeImage (const juce::Image& source, int newWidth, int newHeight);

/** A picture kept together with its copy at the size last asked for. The copy is always made
    from the original, never from an earlier copy, and made again only when the size changes. */
class ResizedImage
{
public:
    ResizedImage() = default;
    explicit ResizedImage (const juce::Image& original) : source (original) {}

    /** Replaces the original; the copy is made again on the next request. */
    void setOriginal (const juce::Image& original);
    const juce::Image& getOriginal() const noexcept { return source; }

    /** The copy at the given size; null when the original is null or the size is empty. */
    const juce::Image& getResized (int width, int height);
    /** The copy the last request returned. */
    const juce::Image& getLastResized() const noexcept { return resized; }

private:
    juce::Image source, resized;
};
