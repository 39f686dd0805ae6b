/*
 * Decodes film-strip images, reads each strip's frame size from its PNG text chunks, and draws
 * single frames fitted into a box. Decoded strips live in two static maps keyed by index.
 * imageCache holds one record per decoded index, and every later strip of that index copies it and
 * so shares its image. imageUseCount counts the live strips per index: load raises it and
 * releaseImage lowers it, erasing both entries when the last strip goes. getNumFrames and
 * drawFrame treat an image exactly one frame wide as a vertical strip and any other as horizontal.
 */
#include "controls/strip/ControlImageStrip.h"

#include "plugin_core/resources/EmbeddedResources.h"

#include <cstring>

namespace cmn
{

std::map<int64_t, ControlImageStrip::StripImage> ControlImageStrip::imageCache;
std::map<int64_t, int> ControlImageStrip::imageUseCount;

namespace
{
uint32_t readBigEndian32 (const uint8_t* p) noexcept
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

/** The decimal number at the end of the text, negated when a '-' stands right before it, 0 when
    there are no digits. Longer numbers than any image size read as 0 (unknown). */
int trailingInteger (const char* text, size_t length) noexcept
{
    // Reads digits right to left; for example "frame_w=64" gives 4·1 + 6·10 = 64.
    int64_t value = 0, scale = 1;
    size_t i = length;

    while (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9')
    {
        --i;

        // After ten digits only leading zeros may follow; any other digit makes the number too
        // long and gives 0.
        if (scale > 1000000000)
        {
            if (text[i] != '0')
                return 0;
            continue;
        }

        value += (text[i] - '0') * scale;
        scale *= 10;
    }

    // Ten digits can still exceed an int, as 9999999999 does, which also gives 0.
    if (value > std::numeric_limits<int>::max())
        return 0;

    return (i > 0 && text[i - 1] == '-') ? (int) -value : (int) value;
}

/** The store's id of a strip index; -1 (absent) outside the numbered images 1 to 13. */
int stripResourceId (int64_t index) noexcept
{
    return index >= 1 && index <= 13 ? (int) index : -1;
}

bool contains (const char* text, size_t length, const char* word) noexcept
{
    const auto n = std::strlen (word);

    for (size_t i = 0; i + n <= length; ++i)
        if (std::memcmp (text + i, word, n) == 0)
            return true;

    return false;
}
} // namespace

ControlImageStrip::FrameSize ControlImageStrip::readPngFrameSize (const void* data, size_t size)
{
    static const uint8_t signature[] = { 0x89, 'P', 'N', 'G' };
    FrameSize result;
    const auto* bytes = static_cast<const uint8_t*> (data);

    // Data of 8 bytes or fewer, or data not starting with the PNG signature's first four bytes,
    // yields no sizes.
    if (bytes == nullptr || size <= 8 || std::memcmp (bytes, signature, 4) != 0)
        return result;

    // Every chunk is 4 bytes of length, 4 of type, its data and 4 of checksum. Positions are kept
    // in 64 bits so that no length can wrap them, and a chunk is read only when it lies within
    // the data.
    uint64_t offset = 8;

    // Each step needs 8 bytes for the chunk's length and type.
    while (offset + 8 <= size)
    {
        const uint64_t length = readBigEndian32 (bytes + offset);
        const auto* type = bytes + offset + 4;

        // Only chunks before the image data are searched.
        if (std::memcmp (type, "IDAT", 4) == 0)
            break;

        // The chunk's data must fit; the checksum after it is not required.
        if (offset + 8 + length > size)
            break;

        if (std::memcmp (type, "tEXt", 4) == 0)
        {
            const auto* text = reinterpret_cast<const char*> (bytes + offset + 8);
            // Only the text up to the first zero byte, the chunk's keyword, is searched, so the
            // size must be written inside the keyword.
            const auto* zero = static_cast<const char*> (std::memchr (text, 0, (size_t) length));
            const auto textLength = zero != nullptr ? (size_t) (zero - text) : (size_t) length;

            // A chunk that mentions both keywords sets only the width.
            if (contains (text, textLength, "frame_w"))
                result.width = trailingInteger (text, textLength);
            else if (contains (text, textLength, "frame_h"))
                result.height = trailingInteger (text, textLength);
        }

        if (result.width > 0 && result.height > 0)
            break;

        // Skips length, type, data and checksum; for example, a 13-byte chunk at offset 8 moves
        // the offset to 33.
        offset += 12 + length;
    }

    return result;
}

// Delegates with the embedded resource's bytes; an index outside 1 to 13 asks the store for id -1.
ControlImageStrip::ControlImageStrip (int64_t index, juce::Rectangle<double> relative, juce::Rectangle<int> image)
    : ControlImageStrip (index, getEmbeddedResourceData (stripResourceId (index)),
                         getEmbeddedResourceSize (stripResourceId (index)), relative, image)
{
}

ControlImageStrip::ControlImageStrip (int64_t index, const void* data, int size,
                                      juce::Rectangle<double> relative, juce::Rectangle<int> image)
    : relativeBounds (relative), imageBounds (image)
{
    load (index, data, size);
}

ControlImageStrip::~ControlImageStrip()
{
    releaseImage();
    stripImage.reset();
}

void ControlImageStrip::load (int64_t index, const void* data, int size)
{
    auto record = std::make_unique<StripImage>();
    record->resourceIndex = index;

    // A cached index copies its record, sharing the decoded image and frame size; the given data
    // is neither decoded nor read again.
    if (auto cached = imageCache.find (index); cached != imageCache.end())
    {
        *record = cached->second;
    }
    else
    {
        if (data != nullptr && size > 0)
        {
            auto decoded = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            if (decoded.isValid())
                record->image = std::make_shared<juce::Image> (decoded);
        }

        if (record->image != nullptr)
        {
            // The frame size is read from the same encoded bytes.
            const auto frame = readPngFrameSize (data, (size_t) size);
            // Unknown, zero or negative sizes mean one frame of the whole image.
            record->frameWidth = frame.width > 0 ? frame.width : record->image->getWidth();
            record->frameHeight = frame.height > 0 ? frame.height : record->image->getHeight();
            imageCache[index] = *record;
        }
    }

    // The count is raised even when decoding failed; the release below undoes it.
    ++imageUseCount[index];
    stripImage = std::move (record);

    // A strip whose resource did not decode keeps no image and leaves no cache entry.
    if (stripImage->image == nullptr || ! stripImage->image->isValid())
    {
        releaseImage();
        stripImage->image.reset();
    }
}

void ControlImageStrip::releaseImage()
{
    if (stripImage == nullptr)
        return;

    const auto index = stripImage->resourceIndex;
    // The count is absent once this strip's count was released, as for a strip that failed to
    // load, so the destructor's release then does nothing.
    const auto count = imageUseCount.find (index);

    if (count == imageUseCount.end())
        return;

    if (count->second > 1)
    {
        --count->second;
        return;
    }

    // The last strip of an index removes the cached record; the image itself lives until this
    // strip's own record is reset.
    imageUseCount.erase (count);
    imageCache.erase (index);
}

juce::Image ControlImageStrip::getImage() const
{
    if (stripImage == nullptr || stripImage->image == nullptr)
        return {};

    return *stripImage->image;
}

int ControlImageStrip::getNumFrames() const
{
    const auto image = getImage();

    if (! image.isValid() || stripImage->frameWidth <= 0 || stripImage->frameHeight <= 0)
        return 0;

    // A vertical strip, for example 64×640 with 64×64 frames, gives 10. An unknown frame size
    // means the whole image and gives 1. Integer division drops a partial frame.
    if (image.getWidth() == stripImage->frameWidth)
        return image.getHeight() / stripImage->frameHeight;

    return image.getWidth() / stripImage->frameWidth;
}

juce::AffineTransform ControlImageStrip::getFrameTransform (juce::Rectangle<float> target) const
{
    const auto fw = (float) getFrameWidth();
    const auto fh = (float) getFrameHeight();

    if (fw <= 0.0f || fh <= 0.0f)
        return {};

    // Fit the frame box into the target, centred, one scale for both axes.
    const auto s = juce::jmin (target.getWidth() / fw, target.getHeight() / fh);
    const auto ox = target.getX() + (target.getWidth() - fw * s) / 2.0f;
    const auto oy = target.getY() + (target.getHeight() - fh * s) / 2.0f;

    // Inside the fitted box the frame occupies imageBounds.
    const auto px = (float) imageBounds.getX(), py = (float) imageBounds.getY();
    // For example, a 64×64 frame in a 128×100 target gives s = 1.5625, a 100×100 box at ox = x +
    // 14, oy = y. imageBounds 8,8,48,48 then gives sx = sy = 0.75.
    const auto sx = (float) imageBounds.getWidth() / fw, sy = (float) imageBounds.getHeight() / fh;

    // Applied in order: frame pixels scaled to imageBounds' size, moved to its place, then the
    // whole frame box scaled and moved into the target.
    return juce::AffineTransform::scale (sx, sy).translated (px, py).scaled (s).translated (ox, oy);
}

void ControlImageStrip::drawFrame (juce::Graphics& g, int frameIndex, juce::Rectangle<float> target) const
{
    const auto image = getImage();
    const auto frames = getNumFrames();

    // The unsigned casts also reject negative indices.
    if (! image.isValid() || (unsigned) frameIndex >= (unsigned) frames)
        return;

    const auto fw = getFrameWidth(), fh = getFrameHeight();
    const bool vertical = image.getWidth() == fw;
    const juce::Rectangle<int> frame (vertical ? 0 : frameIndex * fw, vertical ? frameIndex * fh : 0, fw, fh);

    g.drawImageTransformed (image.getClippedImage (frame), getFrameTransform (target), false);
}

} // namespace cmn
