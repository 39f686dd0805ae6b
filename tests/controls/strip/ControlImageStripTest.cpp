/*
 * Tests for ControlImageStrip and the ParamControlStatic lamp that uses it, on PNGs built by the
 * strip_test helpers or taken from the embedded resources. One group feeds byte sequences to the
 * static readPngFrameSize and checks the frame width and height it finds in "tEXt" keyword chunks.
 * Another builds strips and checks the frame count and orientation that follow from those sizes
 * and the image size. The static imageCache and imageUseCount maps, keyed by the strip's index,
 * are checked across strips that share a key. The remaining tests check the frame transform and
 * drawing, and the lamp's frame selection and its blue fallback.
 */
#include <gtest/gtest.h>

#include "controls/strip/ControlImageStrip.h"
#include "controls/strip/ParamControlStatic.h"
#include "plugin_core/resources/EmbeddedResources.h"
#include "tests/controls/strip/StripPng.h"
#include "tests/plugin_core/processor/TestProcessor.h"

using cmn::ControlImageStrip;
using namespace strip_test;

namespace
{
const juce::Rectangle<double> anywhere { 0.1, 0.2, 0.3, 0.4 };

// Test strips use cache keys far from the embedded indices.
int64_t nextKey()
{
    // The counter is static, so successive calls return 1001, 1002 and so on; strips built from
    // different PNGs never share a cache entry and so never share a decoded image.
    static int64_t key = 1000;
    return ++key;
}

// The default key is evaluated on each call, so every strip gets a fresh key unless one is passed.
std::unique_ptr<ControlImageStrip> stripOf (const juce::MemoryBlock& png, juce::Rectangle<int> imageBounds = {}, int64_t key = nextKey())
{
    return std::make_unique<ControlImageStrip> (key, png.getData(), (int) png.getSize(), anywhere, imageBounds);
}

// Calls only the static frame-size reader on the raw bytes, without building a strip.
ControlImageStrip::FrameSize walk (const juce::MemoryBlock& m)
{
    return ControlImageStrip::readPngFrameSize (m.getData(), m.getSize());
}
} // namespace

TEST (ControlImageStrip, FrameCountAndOrientationFromGeneratedPngs)
{
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<std::string> keywords;
        int frames, frameW, frameH;
    };
    // Frames are counted along the frame's orientation and rounded down, e.g. 1778 / 14 = 127 and
    // 70 / 20 = 3. Zero sizes give one frame of the whole image. A negative width reads as the
    // image width. A frame wider than the image gives 0 frames.
    const Case cases[] = {
        { "127 vertical frames", 14, 1778, { "frame_w=14", "frame_h=14" }, 127, 14, 14 },
        { "two switch frames", 60, 160, { "frame_w=60", "frame_h=80" }, 2, 60, 80 },
        { "height not a multiple", 20, 70, { "frame_w=20", "frame_h=20" }, 3, 20, 20 },
        { "horizontal", 300, 40, { "frame_w=100", "frame_h=40" }, 3, 100, 40 },
        { "no keywords: one frame", 50, 70, {}, 1, 50, 70 },
        { "width only", 54, 108, { "frame_w=54" }, 1, 54, 108 },
        { "height first", 30, 90, { "frame_h=30", "frame_w=30" }, 3, 30, 30 },
        { "negative width", 40, 120, { "frame_w=-5", "frame_h=40" }, 3, 40, 40 },
        { "zero height", 40, 120, { "frame_w=40", "frame_h=0" }, 1, 40, 120 },
        { "zero both", 40, 120, { "frame_w=0", "frame_h=0" }, 1, 40, 120 },
        { "other text ignored", 40, 120, { "Software", "frame_w=40", "frame_h=60" }, 2, 40, 60 },
        { "frame wider than the image", 40, 120, { "frame_w=50", "frame_h=40" }, 0, 50, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<juce::MemoryBlock> chunks;
        for (const auto& k : c.keywords)
            chunks.push_back (keyword (k));
        // The image is painted with the expected frame size, using the image width when the
        // expected width is not positive, so its frames match what the strip should find.
        const auto strip = stripOf (pngWith (stripImage (c.width, c.height, c.frameW > 0 ? c.frameW : c.width, c.frameH), chunks));

        ASSERT_TRUE (strip->getImage().isValid());
        EXPECT_EQ (strip->getNumFrames(), c.frames);
        EXPECT_EQ (strip->getFrameWidth(), c.frameW);
        EXPECT_EQ (strip->getFrameHeight(), c.frameH);
    }
}

TEST (ControlImageStrip, ChunkWalkStaysWithinTheDataAndStopsAtImageData)
{
    const auto png = pngWith (stripImage (10, 20, 10, 10), {});
    // 8 bytes of signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC) gives
    // 33.
    const juce::MemoryBlock signatureAndHeader (png.getData(), 33);
    const auto with = [&] (std::vector<juce::MemoryBlock> chunks)
    {
        juce::MemoryBlock m = signatureAndHeader;
        for (auto& c : chunks)
            m.append (c.getData(), c.getSize());
        return m;
    };

    struct Case { const char* name; juce::MemoryBlock data; int w, h; };
    // A size of -1 means the keyword was not found. In the 2^32 case, 12 + 0xfffffff8 wraps to 4
    // in 32 bits, and the expected -1 for both sizes shows the walk does not go on to the keyword
    // behind it. An empty or overlong number reads as 0.
    const Case cases[] = {
        { "both keywords", with ({ keyword ("frame_w=10"), keyword ("frame_h=5") }), 10, 5 },
        // A length running past the end: the chunk is not read (and its text would be).
        { "length past the end", with ({ keyword ("frame_w=10"), chunk ("tEXt", std::string ("frame_h=5") + '\0', 4000) }), 10, -1 },
        // 12 + length would wrap a 32-bit offset.
        { "length near 2^32", with ({ chunk ("tEXt", "junk", 0xfffffff8u), keyword ("frame_w=10") }), -1, -1 },
        { "truncated header", with ({ keyword ("frame_w=7"), juce::MemoryBlock ("\0\0", 2) }), 7, -1 },
        { "keywords after image data", with ({ chunk ("IDAT", "x"), keyword ("frame_w=10") }), -1, -1 },
        { "text without zero byte", with ({ chunk ("tEXt", "frame_w=12"), keyword ("frame_h=3") }), 12, 3 },
        { "number after the zero byte is not the keyword's", with ({ chunk ("tEXt", std::string ("frame_w=") + '\0' + "40") }), 0, -1 },
        { "very long number", with ({ keyword ("frame_w=99999999999999999999"), keyword ("frame_h=4") }), 0, 4 },
        { "not a PNG", juce::MemoryBlock ("GIF89a........", 14), -1, -1 },
        { "only the signature", juce::MemoryBlock (png.getData(), 8), -1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto size = walk (c.data);
        EXPECT_EQ (size.width, c.w);
        EXPECT_EQ (size.height, c.h);
    }
    // Null data yields -1 even with a non-zero size.
    EXPECT_EQ (ControlImageStrip::readPngFrameSize (nullptr, 100).width, -1);
}

TEST (ControlImageStrip, EmbeddedStripsHaveTheirFrames)
{
    struct Case { int index, frames, frameW, frameH; };
    // Each embedded index is paired with its expected frame count and size; the image bounds equal
    // one frame, so no fitting offset applies.
    for (const auto& c : { Case { 3, 2, 54, 54 }, Case { 4, 2, 60, 80 }, Case { 6, 127, 140, 140 },
                           Case { 7, 127, 133, 133 }, Case { 12, 3, 65, 100 }, Case { 13, 2, 33, 60 } })
    {
        SCOPED_TRACE (c.index);
        ControlImageStrip strip (c.index, anywhere, { 0, 0, c.frameW, c.frameH });
        EXPECT_EQ (strip.getNumFrames(), c.frames);
        EXPECT_EQ (strip.getFrameWidth(), c.frameW);
        EXPECT_EQ (strip.getFrameHeight(), c.frameH);
        EXPECT_EQ (strip.relativeBounds, anywhere);
    }

    // Absent or out-of-range indices, and a decodable non-strip, give what the failure rules say.
    for (const int64_t index : { 0, 2, 14, -3, 64000 })
    {
        ControlImageStrip strip (index, anywhere, {});
        EXPECT_FALSE (strip.getImage().isValid()) << index;
        EXPECT_EQ (strip.getNumFrames(), 0);
        EXPECT_EQ (ControlImageStrip::imageCache.count (index), 0u);
        EXPECT_EQ (ControlImageStrip::imageUseCount.count (index), 0u);
    }
    // Index 1 decodes but carries no keywords, so the whole picture is one frame.
    ControlImageStrip logo (1, anywhere, {});
    EXPECT_EQ (logo.getNumFrames(), 1) << "a picture without keywords is one frame";
}

TEST (ControlImageStrip, CacheIsSharedByControlsAndFreedWithTheLast)
{
    test::TestProcessor processor;
    std::weak_ptr<juce::Image> decoded;
    {
        cmn::ParamControlStatic first (processor, new ControlImageStrip (12, anywhere, { 0, 0, 65, 100 }));
        cmn::ParamControlStatic second (processor, new ControlImageStrip (12, anywhere, { 0, 0, 65, 100 }));
        ASSERT_TRUE (first.hasStripImage());
        // The decoded images are compared as pointers, so equality means both strips use a single
        // decoded image rather than two equal copies.
        EXPECT_EQ (first.strip->stripImage->image, second.strip->stripImage->image) << "decoded once";
        EXPECT_EQ (ControlImageStrip::imageUseCount[12], 2);
        decoded = first.strip->stripImage->image;

        {
            ControlImageStrip third (12, anywhere, {});
            EXPECT_EQ (ControlImageStrip::imageUseCount[12], 3);
        }
        EXPECT_EQ (ControlImageStrip::imageUseCount[12], 2);

        // Dropping one control's strip lowers the use count to 1, and the cache entry must survive
        // it.
        second.strip.reset();
        EXPECT_EQ (ControlImageStrip::imageCache.count (12), 1u) << "kept while one strip lives";
        EXPECT_FALSE (decoded.expired());
    }
    // Once the last strip is gone, both map entries are erased rather than left at zero.
    EXPECT_EQ (ControlImageStrip::imageCache.count (12), 0u);
    EXPECT_EQ (ControlImageStrip::imageUseCount.count (12), 0u);
    EXPECT_TRUE (decoded.expired()) << "freed with the last strip";

    // A strip made afterwards decodes again.
    ControlImageStrip again (12, anywhere, {});
    EXPECT_TRUE (again.getImage().isValid());
    EXPECT_EQ (ControlImageStrip::imageUseCount[12], 1);
}

TEST (ControlImageStrip, FramesAreFittedCentredAndPlacedByTheImageBounds)
{
    const auto png = pngWith (stripImage (140, 420, 140, 140), { keyword ("frame_w=140"), keyword ("frame_h=140") });

    struct Case
    {
        const char* name;
        juce::Rectangle<int> imageBounds;
        juce::Rectangle<float> target;
        juce::Rectangle<float> drawn; // where the 140 x 140 frame lands
    };
    // The frame's image bounds are scaled to the target box and centred within it. In the tall
    // case the scale is 70 / 140 = 0.5, so the 140-pixel box becomes 70 high and centres at (210 -
    // 70) / 2 = 70. The bounds then place the frame at x 5 * 0.5 = 2.5 and y 70 + (-15 * 0.5) =
    // 62.5, with a size of 128 * 0.5 = 64.
    const Case cases[] = {
        { "frame over the whole box", { 0, 0, 140, 140 }, { 10, 20, 70, 70 }, { 10, 20, 70, 70 } },
        { "raised and reduced", { 5, -15, 128, 128 }, { 0, 0, 140, 140 }, { 5, -15, 128, 128 } },
        { "wide box centres horizontally", { 0, 0, 140, 140 }, { 0, 0, 280, 140 }, { 70, 0, 140, 140 } },
        { "reduced in a wide box stays centred", { 5, -15, 128, 128 }, { 0, 0, 280, 140 }, { 75, -15, 128, 128 } },
        { "tall box, scaled down", { 5, -15, 128, 128 }, { 0, 0, 70, 210 }, { 2.5f, 62.5f, 64, 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto strip = stripOf (png, c.imageBounds);
        const auto t = strip->getFrameTransform (c.target);
        // Mapping the source frame's two opposite corners is enough to give the position and size
        // it is drawn at.
        float x0 = 0, y0 = 0, x1 = 140, y1 = 140;
        t.transformPoint (x0, y0);
        t.transformPoint (x1, y1);
        EXPECT_NEAR (x0, c.drawn.getX(), 1e-3);
        EXPECT_NEAR (y0, c.drawn.getY(), 1e-3);
        EXPECT_NEAR (x1, c.drawn.getRight(), 1e-3);
        EXPECT_NEAR (y1, c.drawn.getBottom(), 1e-3);
    }
}

TEST (ControlImageStrip, DrawsTheChosenFrameOnlyWhenItExists)
{
    for (const bool vertical : { true, false })
    {
        SCOPED_TRACE (vertical ? "vertical" : "horizontal");
        const auto png = vertical ? pngWith (stripImage (20, 60, 20, 20), { keyword ("frame_w=20"), keyword ("frame_h=20") })
                                  : pngWith (stripImage (60, 20, 20, 20), { keyword ("frame_w=20"), keyword ("frame_h=20") });
        const auto strip = stripOf (png, { 0, 0, 20, 20 });
        ASSERT_EQ (strip->getNumFrames(), 3);

        // k runs from one below the first frame to one past the last, so the checks cover both
        // out-of-range sides.
        for (int k = -1; k <= 3; ++k)
        {
            juce::Image canvas (juce::Image::ARGB, 40, 40, true);
            {
                juce::Graphics g (canvas);
                strip->drawFrame (g, k, { 0, 0, 40, 40 });
            }
            const auto centre = canvas.getPixelAt (20, 20);
            if (k >= 0 && k < 3)
                EXPECT_EQ (centre.getARGB(), frameColour (k).getARGB()) << k;
            else
                EXPECT_EQ (centre.getAlpha(), 0) << "frame " << k << " draws nothing";
        }
    }

    // The current colour's opacity fades the frame.
    const auto strip = stripOf (pngWith (stripImage (20, 20, 20, 20), {}), { 0, 0, 20, 20 });
    juce::Image canvas (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (canvas);
        // The colour's alpha of 128 should carry over to the opaque frame, within rounding.
        g.setColour (juce::Colours::silver.withAlpha ((juce::uint8) 128));
        strip->drawFrame (g, 0, { 0, 0, 20, 20 });
    }
    EXPECT_NEAR (canvas.getPixelAt (10, 10).getAlpha(), 128, 2);
}

TEST (ParamControlStatic, LampShowsTheChosenFrameAndBlueWithoutOne)
{
    test::TestProcessor processor;
    const auto png = pngWith (stripImage (10, 30, 10, 10), { keyword ("frame_w=10"), keyword ("frame_h=10") });

    // Calling release passes the raw strip pointer to the control, which keeps it from then on.
    cmn::ParamControlStatic lamp (processor, stripOf (png, { 0, 0, 10, 10 }).release());
    lamp.setSize (10, 10);
    EXPECT_FALSE (lamp.isOpaque());
    EXPECT_EQ (lamp.frameIndex, -1);

    // Each call takes a new snapshot, so it shows the frame set most recently.
    const auto centre = [&] { return lamp.createComponentSnapshot (lamp.getLocalBounds()).getPixelAt (5, 5).getARGB(); };
    EXPECT_EQ (centre(), 0xff0000ffu) << "blue until a frame is chosen";

    struct Case { int request, frame; };
    // A request past the last frame is clamped to frame 2, and -1 clears the choice back to the
    // blue fill.
    for (const auto& c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 2 }, Case { 5, 2 }, Case { -1, -1 } })
    {
        lamp.setFrame (c.request);
        EXPECT_EQ (lamp.frameIndex, c.frame) << c.request;
        EXPECT_EQ (centre(), c.frame >= 0 ? frameColour (c.frame).getARGB() : 0xff0000ffu) << c.request;
    }

    // Without a strip the control is opaque, ignores setFrame and paints blue.
    cmn::ParamControlStatic noStrip (processor, nullptr);
    noStrip.setSize (8, 8);
    noStrip.setFrame (1);
    EXPECT_TRUE (noStrip.isOpaque());
    EXPECT_EQ (noStrip.frameIndex, -1);
    EXPECT_EQ (noStrip.createComponentSnapshot (noStrip.getLocalBounds()).getPixelAt (4, 4).getARGB(), 0xff0000ffu);
}
