#pragma once

#include <JuceHeader.h>

#include <cstdint>
#include <map>
#include <memory>

namespace cmn
{

/** One film strip (every frame of a knob, switch or lamp, stacked vertically or side by side)
    together with where its control sits in its panel and where a frame is drawn in its box.

    Decoded strips are shared through a process-wide cache keyed by resource index: every strip
    of an index shares one decoded image, which lives from the first such strip until the last
    one goes. Message thread only; the cache takes no lock. */
class ControlImageStrip
{
public:
    /** A decoded strip with its frame size (-1 until known). */
    struct StripImage
    {
        int64_t resourceIndex = 0;
        std::shared_ptr<juce::Image> image;
        int frameWidth = -1;
        int frameHeight = -1;
    };

    /** The frame size written in a PNG's "tEXt" chunks before its image data: keywords
        "frame_w=<n>" and "frame_h=<n>". Sizes stay -1 when absent; the strip treats a size of 0 or
        below as unknown. Chunks are only read within the data. */
    struct FrameSize
    {
        int width = -1;
        int height = -1;
    };
    static FrameSize readPngFrameSize (const void* data, size_t size);

    /** Strip from embedded resource `index` (1 to 13); relative bounds are fractions of the
        panel's size, image bounds the frame's place inside a box of one frame's size. */
    ControlImageStrip (int64_t index, juce::Rectangle<double> relativeBounds, juce::Rectangle<int> imageBounds);

    /** As above with the encoded image given directly; `index` is its cache key. */
    ControlImageStrip (int64_t index, const void* data, int size,
                       juce::Rectangle<double> relativeBounds, juce::Rectangle<int> imageBounds);

    virtual ~ControlImageStrip();

    /** The decoded image, or a null image. */
    juce::Image getImage() const;
    /** Frames in the strip; 0 without an image. */
    int getNumFrames() const;
    int getFrameWidth() const noexcept { return stripImage != nullptr ? stripImage->frameWidth : -1; }
    int getFrameHeight() const noexcept { return stripImage != nullptr ? stripImage->frameHeight : -1; }

    /** Draws frame `frameIndex` fitted, centred, into `target`, placed by imageBounds, with the
        opacity of the graphics context's current colour. Nothing for a frame out of range. */
    void drawFrame (juce::Graphics& g, int frameIndex, juce::Rectangle<float> target) const;

    /** Transform that draws a frame's pixels into `target` (see drawFrame). */
    juce::AffineTransform getFrameTransform (juce::Rectangle<float> target) const;

    std::unique_ptr<StripImage> stripImage;
    juce::Rectangle<double> relativeBounds;
    juce::Rectangle<int> imageBounds;

    /** The shared cache: decoded strips and the number of live strips per index. */
    static std::map<int64_t, StripImage> imageCache;
    static std::map<int64_t, int> imageUseCount;

private:
    void load (int64_t index, const void* data, int size);
    void releaseImage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlImageStrip)
};

} // namespace cmn
