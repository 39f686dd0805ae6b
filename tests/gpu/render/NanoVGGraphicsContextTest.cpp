/*
 * Tests the NanoVG-backed graphics context on a real OpenGL window opened by the GPU fixture.
 * Pixel tests install a draw function on a logging child, wait for passes, then compare a
 * read-back of the framebuffer against the grey the empty frame is cleared to. State tests run
 * their checks inside one render3D call through runInFrame and query the context and NanoVG
 * directly. Those checks execute on the render thread, so an ASSERT in them only returns from the
 * lambda.
 */
#include "tests/gpu/render/GpuTestFixture.h"
#include "tests/support/Screenshots.h"

using namespace gputest;

namespace
{
// Exact match only: opaque 0x55 in every channel, so a blended or antialiased edge pixel does not
// count as background.
bool isGrey (juce::Colour c)
{
    return c.getARGB() == 0xff555555u;
}

// Alpha is ignored and the default tolerance is 6 per channel, which allows for GPU sampling and
// rounding.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Scans the half-open area: x runs from getX() up to, but not including, getRight(), and y
// likewise.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& match)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += match (image.getPixelAt (x, y)) ? 1 : 0;

    return n;
}

// The result is checked with EXPECT, so a screenshot that cannot be kept fails the test without
// ending it.
void saveScreenshot (const juce::Image& image)
{
    EXPECT_TRUE (sorvane_test::keepScreenshot (image, "gpu-renderer.png"));
}
} // namespace

class NanoVGGraphicsContextTest : public GpuFixture
{
};

TEST_F (NanoVGGraphicsContextTest, EmptyFrameIsClearedToDarkGrey)
{
    openWindow (80, 60);
    const auto image = readBack();
    ASSERT_TRUE (image.isValid());
    // All 80 * 60 = 4800 pixels must be the clear colour, which also shows that the read-back
    // covers the whole window.
    EXPECT_EQ (countPixels (image, image.getBounds(), isGrey), 80 * 60);
}

TEST_F (NanoVGGraphicsContextTest, GraphicsDrawingLandsOnExpectedPixels)
{
    openWindow (240, 120);
    auto& c = addChild ("canvas", { 0, 0, 240, 120 });

    juce::Image picture (juce::Image::ARGB, 16, 16, true);
    picture.clear ({ 0, 0, 16, 8 }, juce::Colours::yellow);
    picture.clear ({ 0, 8, 16, 8 }, juce::Colours::cyan);

    c.draw = [picture] (juce::NanoVGGraphicsContext& context, NVGcontext*, int, int)
    {
        juce::Graphics g (context);

        g.setColour (juce::Colours::red);
        g.fillRect (10, 10, 40, 30);

        juce::Path line;
        line.startNewSubPath (60.0f, 25.0f);
        line.lineTo (110.0f, 25.0f);
        g.setColour (juce::Colours::lime);
        g.strokePath (line, juce::PathStrokeType (6.0f));

        g.setGradientFill (juce::ColourGradient (juce::Colours::black, 120.0f, 0.0f, juce::Colours::white, 180.0f, 0.0f, false));
        g.fillRect (120, 10, 60, 30);

        g.drawImageAt (picture, 190, 10);

        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (28.0f));
        g.drawSingleLineText ("NanoVG", 10, 90);
    };

    // Three more passes run after draw is set, so at least one frame has drawn with it before the
    // read-back.
    ASSERT_TRUE (waitForRenders ("canvas", 3));
    const auto image = readBack();
    ASSERT_TRUE (image.isValid());
    saveScreenshot (image);

    // The fill covers x 10..49 and y 10..39, so (30, 25) is inside it and (30, 45) lies below it.
    EXPECT_EQ (image.getPixelAt (30, 25).getARGB(), 0xffff0000u) << "fill";
    EXPECT_TRUE (isGrey (image.getPixelAt (30, 45))) << "nothing below the fill";
    // The 6-pixel stroke along y = 25 covers about y 22..28, so y = 32 must still be background.
    EXPECT_EQ (image.getPixelAt (85, 25).getARGB(), 0xff00ff00u) << "stroke centre";
    EXPECT_TRUE (isGrey (image.getPixelAt (85, 32))) << "stroke is 6 pixels wide";

    // The gradient runs from black at x = 120 to white at x = 180, so x = 150 is halfway, near
    // 0x80 within 20.
    const auto left = image.getPixelAt (122, 25), mid = image.getPixelAt (150, 25), right = image.getPixelAt (178, 25);
    EXPECT_LT (left.getRed(), 30) << "gradient starts black";
    EXPECT_GT (right.getRed(), 225) << "gradient ends white";
    EXPECT_TRUE (near (mid, juce::Colour (0xff808080), 20)) << mid.toString();

    // The picture sits at (190, 10): rows 10..17 are yellow and rows 18..25 are cyan, and x = 198
    // is its column 8.
    EXPECT_TRUE (near (image.getPixelAt (198, 13), juce::Colours::yellow)) << "image top half";
    EXPECT_TRUE (near (image.getPixelAt (198, 22), juce::Colours::cyan)) << "image bottom half";

    // Text with baseline 90 and height 28 falls in y 62..95. Only white-ish pixels pass, because
    // both red and blue must exceed 200, which excludes the red fill, the lime stroke and the
    // grey.
    const auto textPixels = countPixels (image, { 10, 62, 120, 34 }, [] (juce::Colour p) { return p.getRed() > 200 && p.getBlue() > 200; });
    EXPECT_GT (textPixels, 100) << "text drawn";
}

TEST_F (NanoVGGraphicsContextTest, StateStackHoldsAtMostThirtyTwoStates)
{
    openWindow();
    auto& c = addChild ("probe", { 0, 0, 50, 50 });

    runInFrame (c, [] (juce::NanoVGGraphicsContext& g, NVGcontext* ctx)
    {
        const auto framed = nvgx::stateCount (ctx);
        EXPECT_EQ (framed, 2) << "frame base plus the renderer's save";

        // Forty saves, well past the cap, show that the depth stops at 32 rather than growing.
        for (int i = 0; i < 40; ++i)
            g.saveState();
        EXPECT_EQ (nvgx::stateCount (ctx), 32);

        for (int i = 0; i < 40; ++i)
            g.restoreState();
        EXPECT_EQ (nvgx::stateCount (ctx), 1) << "the last state is never popped";

        // One save brings the depth back to its value on entry before render3D returns.
        g.saveState();
        EXPECT_EQ (nvgx::stateCount (ctx), framed);
    });
}

TEST_F (NanoVGGraphicsContextTest, ClipRules)
{
    openWindow();
    auto& c = addChild ("probe", { 10, 20, 50, 40 });

    runInFrame (c, [] (juce::NanoVGGraphicsContext& g, NVGcontext* ctx)
    {
        // The child sits at (10, 20) with size 50x40, but its clip is in its own coordinates from
        // the origin. {45,35,10,10} overlaps the corner, while {60,0,...} lies wholly past the
        // width of 50.
        EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (0, 0, 50, 40)) << "the component's area in its own units";
        EXPECT_TRUE (g.clipRegionIntersects ({ 45, 35, 10, 10 }));
        EXPECT_FALSE (g.clipRegionIntersects ({ 60, 0, 10, 10 }));

        g.saveState();
        EXPECT_TRUE (g.clipToRectangle ({ 5, 5, 10, 10 }));
        EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (5, 5, 10, 10));
        g.restoreState();

        struct Case
        {
            const char* name;
            juce::RectangleList<int> rects;
            bool nonEmpty;
            juce::Rectangle<int> bounds;
        };

        juce::RectangleList<int> overlapping ({ 0, 0, 20, 20 });
        overlapping.addWithoutMerging ({ 10, 10, 20, 20 });
        juce::RectangleList<int> disjoint ({ 0, 0, 5, 5 });
        disjoint.addWithoutMerging ({ 20, 20, 5, 5 });

        // The expected results: overlapping (0,0,20,20) and (10,10,20,20) leave (10,10,10,10); the
        // disjoint pair reports false with a zero-sized box at (20,20); an empty list keeps the
        // full 50x40.
        const Case cases[] = {
            { "overlapping rectangles give their common area", overlapping, true, { 10, 10, 10, 10 } },
            { "disjoint rectangles give an empty clip", disjoint, false, { 20, 20, 0, 0 } },
            { "an empty list changes nothing", {}, true, { 0, 0, 50, 40 } },
        };

        for (const auto& k : cases)
        {
            g.saveState();
            EXPECT_EQ (g.clipToRectangleList (k.rects), k.nonEmpty) << k.name;
            EXPECT_EQ (g.getClipBounds(), k.bounds) << k.name;
            EXPECT_FALSE (g.isClipEmpty()) << k.name << ": a scissor is never reported empty";
            g.restoreState();
        }

        g.saveState();
        EXPECT_FALSE (g.clipToRectangle ({ 5, 5, 0, 10 })) << "zero-sized clip";
        EXPECT_FALSE (g.isClipEmpty());
        g.restoreState();

        g.saveState();
        juce::Path triangle;
        triangle.addTriangle (5.0f, 5.0f, 25.0f, 5.0f, 5.0f, 15.0f);
        // The triangle spans x 5..25 and y 5..15; the translation by 2 moves it to (7,5) with size
        // 20x10.
        g.clipToPath (triangle, juce::AffineTransform::translation (2.0f, 0.0f));
        EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (7, 5, 20, 10)) << "a path clips to its bounding box";
        g.restoreState();

        // These NanoVG calls bypass the graphics context, so the save and restore pair keeps its
        // scissor as it was.
        nvgSave (ctx);
        nvgResetScissor (ctx);
        EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int>()) << "no scissor: empty at the origin";
        nvgRestore (ctx);
    });
}

TEST_F (NanoVGGraphicsContextTest, FontsRegisterOncePerNameAndFillsFollowOpacity)
{
    openWindow();
    auto& c = addChild ("probe", { 0, 0, 50, 50 });

    runInFrame (c, [] (juce::NanoVGGraphicsContext& g, NVGcontext*)
    {
        ASSERT_NE (g.getCurrentGlyphTable(), nullptr) << "default font selected at creation";
        const auto before = g.getNumRegisteredFonts();

        // The same face at heights 14 and 20 registers only one font, so the count rises by
        // exactly one.
        const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
        g.setFont (font);
        g.setFont (font.withHeight (20.0f));
        EXPECT_EQ (g.getNumRegisteredFonts(), before + 1);
        EXPECT_EQ (g.getFont().getHeight(), 20.0f);
        EXPECT_FALSE (g.getCurrentGlyphTable()->empty());

        struct Case
        {
            float opacity;
            juce::uint8 alpha;
        };
        // Each opacity is clamped to 0..1 and then scaled to 255; for example, 0.5 gives 127.5,
        // which is expected as 128.
        const Case cases[] = { { -0.5f, 0 }, { 0.0f, 0 }, { 0.5f, 128 }, { 1.0f, 255 }, { 3.0f, 255 } };

        for (const auto& k : cases)
        {
            g.setFill (juce::Colours::red);
            g.setOpacity (k.opacity);
            EXPECT_EQ (g.getCurrentFill().colour.getAlpha(), k.alpha) << "opacity " << k.opacity;
        }
    });
}

TEST_F (NanoVGGraphicsContextTest, FramesNestAndOutermostBeginResetsTheFill)
{
    openWindow();
    auto& c = addChild ("probe", { 0, 0, 50, 50 });

    runInFrame (c, [] (juce::NanoVGGraphicsContext& g, NVGcontext*)
    {
        EXPECT_EQ (g.getFrameDepth(), 1);
        g.setFill (juce::Colours::blue);
        g.beginFrame (10, 10); // nested: no new NanoVG frame, fill kept
        EXPECT_EQ (g.getFrameDepth(), 2);
        EXPECT_EQ (g.getCurrentFill().colour, juce::Colours::blue);
        g.endFrame();
        EXPECT_EQ (g.getFrameDepth(), 1);
    });

    // This second runInFrame runs in a later pass, whose outermost beginFrame resets the blue fill
    // set above to opaque black.
    runInFrame (c, [] (juce::NanoVGGraphicsContext& g, NVGcontext*)
    {
        EXPECT_EQ (g.getCurrentFill().colour.getARGB(), 0xff000000u) << "reset at the next outermost frame";
    });
}
