/*
 * Tests resizeImage and ResizedImage on software images with hard edges and transparency. The
 * tests check that the result has the requested size and the source's format, and that the source
 * pixels stay as they were. They also check that null sources and sizes of zero or less give null
 * images, and that premultiplied colour never ends above alpha. ResizedImage is checked to hand
 * back its cached copy for a repeated size and to rebuild from the original when the size changes.
 * Two helpers make an independent snapshot and compare images pixel by pixel.
 */
#include <gtest/gtest.h>

#include "controls/image/ResizeImage.h"

namespace
{
// A picture with hard edges and transparency: the kind of content a resampler rings on.
juce::Image checkerboard (juce::Image::PixelFormat format, int w, int h)
{
    juce::Image image (format, w, h, true, juce::SoftwareImageType());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The image is split into 8-pixel squares that alternate between an opaque colour and
            // a translucent one, so every square edge also changes alpha.
            const bool on = ((x / 8) + (y / 8)) % 2 == 0;
            image.setPixelAt (x, y, on ? juce::Colour (0xffffffff) : juce::Colour (0x20ff0000));
        }
    return image;
}

// juce::Image copies share their pixels, so a real copy is needed for the later comparison to
// catch any write into the source.
juce::Image copyOf (const juce::Image& image)
{
    return image.createCopy();
}

// A size mismatch gives false at once. Otherwise pixels are compared through getPixelAt until the
// first difference.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (ResizeImage, GivesTheExactSizeInTheSourceFormat)
{
    struct Case { juce::Image::PixelFormat format; int w, h, newW, newH; };
    // The cases cover an even downscale, a width-only shrink, one axis grown while the other
    // shrinks, a single-channel image and an RGB upscale.
    const Case cases[] = {
        { juce::Image::ARGB, 256, 256, 120, 120 },
        { juce::Image::ARGB, 64, 40, 30, 40 },
        { juce::Image::ARGB, 10, 10, 300, 7 },
        { juce::Image::SingleChannel, 50, 50, 20, 33 },
        { juce::Image::RGB, 40, 30, 80, 60 },
    };
    for (const auto& c : cases)
    {
        const auto source = checkerboard (c.format, c.w, c.h);
        const auto before = copyOf (source);
        const auto result = resizeImage (source, c.newW, c.newH);
        ASSERT_TRUE (result.isValid());
        EXPECT_EQ (result.getWidth(), c.newW);
        EXPECT_EQ (result.getHeight(), c.newH);
        EXPECT_EQ (result.getFormat(), c.format);
        EXPECT_TRUE (samePixels (source, before)) << "the source is unchanged";
    }
}

TEST (ResizeImage, NullForNullSourcesAndEmptySizes)
{
    const auto source = checkerboard (juce::Image::ARGB, 16, 16);
    EXPECT_FALSE (resizeImage ({}, 10, 10).isValid());
    for (const auto& [w, h] : { std::pair { 0, 10 }, std::pair { 10, 0 }, std::pair { -3, 10 }, std::pair { 0, 0 } })
        EXPECT_FALSE (resizeImage (source, w, h).isValid()) << w << " x " << h;
}

TEST (ResizeImage, KeepsContentAndNeverLeavesColourAboveAlpha)
{
    // Opaque black beside half-transparent white: the filter's overshoot lifts the colour and
    // lowers the alpha on the same side of each edge.
    juce::Image source (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixelAt (x, y, ((x / 8) + (y / 8)) % 2 == 0 ? juce::Colours::black : juce::Colours::white.withAlpha ((juce::uint8) 128));

    // The three sizes are an upscale, a downscale by a non-integer factor, and the same size.
    for (const auto& [w, h] : { std::pair { 150, 150 }, std::pair { 37, 23 }, std::pair { 64, 64 } })
    {
        const auto result = resizeImage (source, w, h);
        // Raw bytes are read so the stored premultiplied values are checked. Byte 3 is taken as
        // alpha and the other three as colour, and no colour byte may exceed it.
        const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto* p = pixels.getPixelPointer (x, y);
                ASSERT_LE (juce::jmax (p[0], p[1], p[2]), p[3]) << "premultiplied colour above alpha at " << x << ", " << y;
            }
    }

    // Same size: the picture comes back as it was; large flat areas keep their colour.
    EXPECT_TRUE (samePixels (resizeImage (source, 64, 64), source));
    // At exactly twice the size, destination (6,6) comes from source (3,3) inside the black
    // square, and (22,6) comes from (11,3) inside the half-transparent white square.
    const auto big = resizeImage (source, 128, 128);
    EXPECT_EQ (big.getPixelAt (6, 6).getARGB(), 0xff000000u);
    EXPECT_EQ (big.getPixelAt (22, 6).getAlpha(), 128);
    EXPECT_GE (big.getPixelAt (22, 6).getRed(), 250);
}

TEST (ResizedImage, ResizesFromTheOriginalOnlyWhenTheSizeChanges)
{
    const auto original = checkerboard (juce::Image::ARGB, 64, 64);
    ResizedImage picture (original);

    const auto first = picture.getResized (30, 40);
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 30, 40));
    // The == operator on juce::Image compares the shared pixel data, so this passes only if the
    // cached copy itself is returned.
    EXPECT_TRUE (first == picture.getResized (30, 40)) << "same size: the same copy";

    const auto second = picture.getResized (30, 20);
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (0, 0, 30, 20));
    EXPECT_TRUE (samePixels (second, resizeImage (original, 30, 20))) << "made from the original";
    // Shrinking the 30x40 copy would give different pixels, so this shows that the second size was
    // made from the original.
    EXPECT_FALSE (samePixels (second, resizeImage (first, 30, 20))) << "not from the earlier copy";
    EXPECT_TRUE (samePixels (picture.getOriginal(), original));

    EXPECT_FALSE (picture.getResized (0, 20).isValid());
    ResizedImage empty;
    // A default-constructed ResizedImage has no original, so every size gives a null image.
    EXPECT_FALSE (empty.getResized (10, 10).isValid());
}
