#pragma once

#include <JuceHeader.h>

#include <utility>
#include <vector>

// Writes PNG files with the colour type and chunks the program's assets need: 8-bit RGBA, RGB
// or palette images, with optional tEXt chunks placed before the image data.
class PngWriter
{
public:
    enum class Format { rgba, rgb, palette };

    // A tEXt chunk: keyword and text (the text may be empty).
    using TextChunk = std::pair<juce::String, juce::String>;

    // Encodes `image` (any JUCE format; alpha is un-premultiplied). For the palette format the
    // image is reduced to at most 256 colours, transparency kept in a tRNS chunk.
    static juce::MemoryBlock encode (const juce::Image& image, Format format,
                                     const std::vector<TextChunk>& texts = {});

    static bool write (const juce::File& file, const juce::Image& image, Format format,
                       const std::vector<TextChunk>& texts = {});
};
