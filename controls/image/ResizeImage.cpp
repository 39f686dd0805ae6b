/*
 * Resamples a JUCE image to a new size with the stb resizer: the pixels are packed into a tight
 * byte array, resized there, and unpacked into a new native image of the same format. A request at
 * the image's own size takes a straight pixel copy instead, and in ARGB results each colour byte
 * is clamped to the pixel's alpha. ResizedImage keeps the original and the last copy, and calls
 * resizeImage only when the cached copy is null or a request asks for a different size.
 */
#include "controls/image/ResizeImage.h"

#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

namespace
{
// A 0 marks a format the resizer cannot take, and resizeImage then returns a null image.
int bytesPerPixel (juce::Image::PixelFormat format) noexcept
{
    switch (format)
    {
        case juce::Image::RGB:           return 3;
        case juce::Image::ARGB:          return 4;
        case juce::Image::SingleChannel: return 1;
        case juce::Image::UnknownFormat:
        default:                         return 0;
    }
}
} // namespace

juce::Image resizeImage (const juce::Image& source, int newWidth, int newHeight)
{
    if (! source.isValid() || newWidth <= 0 || newHeight <= 0)
        return {};

    const auto format = source.getFormat();
    const auto b = bytesPerPixel (format);

    if (b == 0)
        return {};

    const auto w = source.getWidth(), h = source.getHeight();

    // At its own size the picture is its own best resampling: a copy, without the filter's blur.
    if (w == newWidth && h == newHeight)
    {
        juce::Image copy (format, w, h, true, juce::NativeImageType());
        juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);

        // Copied pixel by pixel through getPixelPointer, so the bitmaps' own line and pixel
        // strides are kept.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                memcpy (to.getPixelPointer (x, y), from.getPixelPointer (x, y), (size_t) b);

        return copy;
    }
    // No padding between rows: a 100×50 ARGB image packs into 20000 bytes with a row stride of
    // 400.
    std::vector<unsigned char> packedSource ((size_t) w * (size_t) h * (size_t) b);
    std::vector<unsigned char> packedResult ((size_t) newWidth * (size_t) newHeight * (size_t) b);

    {
        const juce::Image::BitmapData pixels (source, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                memcpy (packedSource.data() + ((size_t) y * (size_t) w + (size_t) x) * (size_t) b, pixels.getPixelPointer (x, y), (size_t) b);
    }

    // stbir_resize_uint8 returns 0 on failure; b is the channel count, so alpha is filtered like
    // any other channel.
    if (stbir_resize_uint8 (packedSource.data(), w, h, w * b, packedResult.data(), newWidth, newHeight, newWidth * b, b) == 0)
        return {};

    // Premultiplied pixels: the filter's overshoot can leave a colour above its alpha.
    if (format == juce::Image::ARGB)
    {
        // Byte 3 of each 4-byte pixel is read as alpha and bytes 0–2 are clamped to it: a filtered
        // (200, 90, 40, 180) becomes (180, 90, 40, 180).
        for (size_t i = 0; i < packedResult.size(); i += 4)
        {
            const auto alpha = packedResult[i + 3];

            for (size_t c = 0; c < 3; ++c)
                packedResult[i + c] = juce::jmin (packedResult[i + c], alpha);
        }
    }

    juce::Image result (format, newWidth, newHeight, true, juce::NativeImageType());

    {
        const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < newHeight; ++y)
            for (int x = 0; x < newWidth; ++x)
                memcpy (pixels.getPixelPointer (x, y), packedResult.data() + ((size_t) y * (size_t) newWidth + (size_t) x) * (size_t) b, (size_t) b);
    }

    return result;
}

void ResizedImage::setOriginal (const juce::Image& original)
{
    source = original;
    // Dropping the copy makes the next getResized rebuild it even at the same size.
    resized = {};
}

const juce::Image& ResizedImage::getResized (int width, int height)
{
    if (! source.isValid() || width <= 0 || height <= 0)
    {
        // The cache is cleared as well, so getLastResized also reports null after such a request.
        resized = {};
        return resized;
    }

    // Rebuilt on the first request, after setOriginal, after a failed resize (which leaves a null
    // copy) or when the size differs.
    if (! resized.isValid() || resized.getWidth() != width || resized.getHeight() != height)
        resized = resizeImage (source, width, height);

    return resized;
}
