#pragma once
// Builds film-strip PNGs for the tests: frames of distinct solid colours, with "tEXt" chunks
// of our choice placed before the image data.
#include <JuceHeader.h>

#include <string>
#include <vector>

namespace strip_test
{
inline juce::uint32 crc32 (const juce::uint8* data, size_t size, juce::uint32 crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void appendBigEndian (juce::MemoryBlock& m, juce::uint32 v)
{
    const juce::uint8 b[] = { (juce::uint8) (v >> 24), (juce::uint8) (v >> 16), (juce::uint8) (v >> 8), (juce::uint8) v };
    m.append (b, 4);
}

// One chunk; `declaredLength` replaces the true length when given (damaged chunks).
inline juce::MemoryBlock chunk (const char* type, const std::string& data, juce::int64 declaredLength = -1)
{
    juce::MemoryBlock typeAndData (type, 4);
    typeAndData.append (data.data(), data.size());
    juce::MemoryBlock m;
    appendBigEndian (m, declaredLength >= 0 ? (juce::uint32) declaredLength : (juce::uint32) data.size());
    m.append (typeAndData.getData(), typeAndData.getSize());
    appendBigEndian (m, crc32 (static_cast<const juce::uint8*> (typeAndData.getData()), typeAndData.getSize()));
    return m;
}

// A keyword-only text chunk as the strips carry them ("frame_w=140", then a zero byte).
inline juce::MemoryBlock keyword (const std::string& k)
{
    return chunk ("tEXt", k + std::string (1, '\0'));
}

inline juce::Colour frameColour (int k)
{
    return juce::Colour ((juce::uint8) (40 + 50 * (k % 4)), (juce::uint8) (200 - 60 * (k % 3)), (juce::uint8) (30 * k % 256), (juce::uint8) 255);
}

// A strip image whose frames of fw x fh, laid out vertically or horizontally, are solid colours.
inline juce::Image stripImage (int width, int height, int fw, int fh)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const bool vertical = width == fw;
    for (int k = 0; (vertical ? k * fh : k * fw) < (vertical ? height : width); ++k)
    {
        g.setColour (frameColour (k));
        g.fillRect (vertical ? 0 : k * fw, vertical ? k * fh : 0, fw, fh);
    }
    return image;
}

// The PNG of `image` with the given chunks inserted right after its header chunk.
inline juce::MemoryBlock pngWith (const juce::Image& image, const std::vector<juce::MemoryBlock>& extra)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    const auto png = out.getMemoryBlock();
    constexpr size_t headerEnd = 8 + 25; // signature and IHDR
    juce::MemoryBlock result (png.getData(), headerEnd);
    for (const auto& c : extra)
        result.append (c.getData(), c.getSize());
    result.append (static_cast<const char*> (png.getData()) + headerEnd, png.getSize() - headerEnd);
    return result;
}
} // namespace strip_test
