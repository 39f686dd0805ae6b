#pragma once
#include <JuceHeader.h>
#include <map>

#include "gpu/render/NanoVGTextureCache.h"

struct NVGcontext;

namespace juce
{
/*  A LowLevelGraphicsContext that draws into a NanoVG context on the OpenGL render thread.

    Each OpenGLContext carries one, made on its render thread when the context is initialised
    and deleted there when it closes (see installOpenGLHooks). The component renderer begins and
    ends one NanoVG frame per pass through it; GPU components draw with NanoVG directly through
    getContext(). Coordinates are NanoVG's: the frame is the view in physical pixels.

    Every operation needs the NanoVG context; when its creation failed they do nothing.
*/
class NanoVGGraphicsContext : public LowLevelGraphicsContext,
                              private NanoVGTextureCache::Backend
{
public:
    using GlyphTable = std::map<int, int>;

    NanoVGGraphicsContext (OpenGLContext& context, bool usesMultisampling);
    ~NanoVGGraphicsContext() override;

    // Makes every OpenGLContext create one of these on its render thread. Idempotent.
    static void installOpenGLHooks();

    NVGcontext* getContext() const noexcept { return nvg; }

    // Nested pairs make one NanoVG frame; the outermost begin resets fill and font.
    void beginFrame (int width, int height);
    void endFrame();
    int getFrameDepth() const noexcept { return frameDepth; }

    //==============================================================================
    bool isVectorDevice() const override { return false; }
    void setOrigin (Point<int>) override;
    void addTransform (const AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override { return physicalPixelScale; }

    bool clipToRectangle (const Rectangle<int>&) override;
    bool clipToRectangleList (const RectangleList<int>&) override;
    void excludeClipRectangle (const Rectangle<int>&) override {}
    void clipToPath (const Path&, const AffineTransform&) override;
    void clipToImageAlpha (const Image&, const AffineTransform&) override {}

    bool clipRegionIntersects (const Rectangle<int>&) override;
    Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;

    void saveState() override;
    void restoreState() override;

    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;

    void setFill (const FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (Graphics::ResamplingQuality) override {}

    void fillRect (const Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const Rectangle<float>&) override;
    void fillRectList (const RectangleList<float>&) override;
    void fillPath (const Path&, const AffineTransform&) override;
    void drawImage (const Image&, const AffineTransform&) override;
    void drawLine (const Line<float>&) override;

    void setFont (const Font&) override;
    const Font& getFont() override { return font; }
    void drawGlyph (int glyphNumber, const AffineTransform&) override;
    bool drawTextLayout (const AttributedString&, const Rectangle<float>&) override;

    //==============================================================================
    // Finds or registers a NanoVG font under the name and makes its glyph table current.
    bool selectFont (const String& name);
    const GlyphTable* getCurrentGlyphTable() const noexcept { return currentGlyphTable; }
    size_t getNumRegisteredFonts() const noexcept { return fontTable.size(); }
    const FillType& getCurrentFill() const noexcept { return fill; }

    // Glyph number to character code for the printable ASCII characters of a typeface.
    static GlyphTable buildGlyphTable (Typeface* typeface);

    // The character drawn for a glyph: its table entry's low byte, '?' when it has none.
    static char characterForGlyph (const GlyphTable& table, int glyphNumber);

    // Stroke width, caps and joins stay in the NanoVG state after a stroke.
    void strokePath (const Path&, const PathStrokeType&, const AffineTransform&);

private:
    bool getScissorBounds (Rectangle<float>& bounds) const;
    void appendPath (const Path&, const AffineTransform&);
    void applyFillToPaint();
    void resetFill();

    int createTexture (const Image&) override;
    void deleteTexture (int imageId) override;

    OpenGLContext& openGLContext;
    String defaultTypefaceName { "Roboto-regular" };
    NVGcontext* nvg = nullptr;
    int frameDepth = 0;
    float physicalPixelScale = 1.0f;
    FillType fill;
    Font font;
    std::map<String, GlyphTable> fontTable;
    const GlyphTable* currentGlyphTable = nullptr;

    // What setFont last found for a typeface and style (null typeface when nothing was found).
    Typeface::Ptr selectedTypeface;
    String selectedStyle;
    int selectedFontId = -1;
    const GlyphTable* selectedGlyphTable = nullptr;
    NanoVGTextureCache textures { *this };

    JUCE_DECLARE_NON_COPYABLE (NanoVGGraphicsContext)
};
} // namespace juce
