/*
 * Adapts JUCE's low-level drawing calls to a NanoVG context on the OpenGL render thread. Fills,
 * strokes and clips become NanoVG paths, paints and scissors. The current FillType is held here
 * and turned into a NanoVG paint only just before each fill, so setFill alone never touches
 * NanoVG. Text uses the one embedded face: each requested font name is registered with it, and
 * glyph numbers are mapped back to printable ASCII through a shared glyph table. Images become
 * textures through the texture cache, whose deferred deletions are flushed at the outermost frame
 * boundaries.
 */
#include "gpu/render/NanoVGGraphicsContext.h"

#include "gpu/nanovg/NanoVGGL.h"
#include "gpu/nanovg/NanoVGInternals.h"
#include "gpu/render/NanoVGPathConverter.h"
#include "plugin_core/resources/EmbeddedResources.h"

namespace juce
{
namespace
{
// nvgRGBA takes the 8-bit components as they are and scales them to 0..1 itself.
NVGcolor toNVGColour (Colour c)
{
    return nvgRGBA (c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
}

// The printable ASCII characters, space to tilde, in code order.
const String& printableAscii()
{
    // Built once on first use; its 95 characters, with space at index 0, set the order in which
    // buildGlyphTable pairs glyph numbers with codes.
    static const String chars = []
    {
        String s;

        for (juce_wchar c = 32; c <= 126; ++c)
            s += String::charToString (c);

        return s;
    }();

    return chars;
}

// The embedded regular face, inflated from the resource store once for the whole program and
// kept until it exits: NanoVG reads it in place and never frees it. Empty when it cannot be read.
const MemoryBlock& regularFontData()
{
    static const MemoryBlock data = []
    {
        MemoryBlock block;
        // An empty block after loading makes selectFont refuse every registration and leaves the
        // glyph table empty.
        cmn::loadEmbeddedResource (cmn::resid::fontRegular, block);
        return block;
    }();

    return data;
}

// Every font name is registered with the same face, so all of them share this table's contents.
const NanoVGGraphicsContext::GlyphTable& regularFontGlyphTable()
{
    static const NanoVGGraphicsContext::GlyphTable table = []
    {
        const auto& data = regularFontData();
        // With no data no typeface is made, so the table comes out empty and every glyph is drawn
        // as '?'.
        auto typeface = data.isEmpty() ? Typeface::Ptr() : Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        return NanoVGGraphicsContext::buildGlyphTable (typeface.get());
    }();

    return table;
}

// Gives NanoVGPathConverter its sink interface by forwarding each command to the NanoVG context it
// points at; it owns nothing.
struct NanoVGSink
{
    NVGcontext* ctx;
    void moveTo (float x, float y) { nvgMoveTo (ctx, x, y); }
    void lineTo (float x, float y) { nvgLineTo (ctx, x, y); }
    void bezierTo (float a, float b, float c, float d, float e, float f) { nvgBezierTo (ctx, a, b, c, d, e, f); }
    void closePath() { nvgClosePath (ctx); }
    void pathWinding (int dir) { nvgPathWinding (ctx, dir); }
};
} // namespace

//==============================================================================
void NanoVGGraphicsContext::installOpenGLHooks()
{
    // Running this again only reassigns the same lambdas, which is why repeated calls do no harm.
    OpenGLContext::nanoVGContextHooks.create = [] (OpenGLContext& c, bool multisampling)
    {
        return new NanoVGGraphicsContext (c, multisampling);
    };

    OpenGLContext::nanoVGContextHooks.destroy = [] (NanoVGGraphicsContext* g) { delete g; };
}

NanoVGGraphicsContext::NanoVGGraphicsContext (OpenGLContext& context, bool usesMultisampling)
    : openGLContext (context)
{
    // The fill is set before the NanoVG context exists, so even a context whose creation failed
    // reports opaque black as its fill.
    resetFill();
    // Multisampled targets already smooth edges, so NanoVG's own antialiasing is requested only
    // without them; stencil strokes are always requested.
    nvg = nvgCreateGL3 (NVG_STENCIL_STROKES | (usesMultisampling ? 0 : NVG_ANTIALIAS));

    // On failure no stroke hook or font is set up, and the drawing calls below check nvg and
    // return early.
    if (nvg == nullptr)
        return;

    // Strokes arriving through strokePathFunction go to this context's own strokePath.
    strokePathFunction = [this] (const Path& p, const PathStrokeType& s, const AffineTransform& t)
    {
        strokePath (p, s, t);
    };

    // Registers the embedded face under the default name, so a later setFont whose lookup fails
    // still has a font id to fall back to.
    selectFont (defaultTypefaceName);
}

NanoVGGraphicsContext::~NanoVGGraphicsContext()
{
    // Textures are released while nvg still exists, since deleteTexture needs the context.
    textures.clear();

    if (nvg != nullptr)
        nvgDeleteGL3 (nvg);
}

//==============================================================================
void NanoVGGraphicsContext::resetFill()
{
    fill = FillType (Colour (0xff000000));
}

void NanoVGGraphicsContext::beginFrame (int width, int height)
{
    // Only the outermost begin starts a NanoVG frame; inner ones just deepen the count, which
    // rises even with no context so that endFrame's decrement stays balanced.
    if (frameDepth++ != 0 || nvg == nullptr)
        return;

    // The outermost frame starts from opaque black and the default font, and textures dropped
    // since the last frame are freed before NanoVG begins drawing.
    resetFill();
    font = Font();
    textures.flushDeletions();
    nvgBeginFrame (nvg, (float) width, (float) height, (float) openGLContext.getRenderingScale());
}

void NanoVGGraphicsContext::endFrame()
{
    // An unmatched endFrame at depth 0 is ignored instead of driving the count negative; only the
    // call that brings the depth back to 0 ends the NanoVG frame.
    if (frameDepth <= 0 || --frameDepth != 0 || nvg == nullptr)
        return;

    nvgEndFrame (nvg);
    // The frame's draw calls have run: textures evicted or replaced during it can go now.
    textures.flushDeletions();
}

//==============================================================================
void NanoVGGraphicsContext::setOrigin (Point<int> o)
{
    if (nvg != nullptr)
        nvgTranslate (nvg, (float) o.x, (float) o.y);
}

void NanoVGGraphicsContext::addTransform (const AffineTransform& t)
{
    if (nvg != nullptr)
        nvgTransform (nvg, t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12);
}

// NanoVG stores the scissor in its own space; multiplying its transform by the inverse of the
// current one maps it back into user space, with identity used when the current transform is
// singular. The axis-aligned half sizes of the possibly rotated box are |a|*ex + |c|*ey and |b|*ex
// + |d|*ey. Example: centre (50,40), extents 10 and 5 and identity transforms give bounds
// (40,35,20,10).
bool NanoVGGraphicsContext::getScissorBounds (Rectangle<float>& bounds) const
{
    float scissor[6], extent[2];

    // A negative first extent is how NanoVG marks that no scissor is set, and it is reported as no
    // bounds.
    if (! nvgx::currentScissor (nvg, scissor, extent) || extent[0] < 0.0f)
        return false;

    float current[6], inverse[6];
    nvgCurrentTransform (nvg, current);

    if (nvgTransformInverse (inverse, current) == 0)
        nvgTransformIdentity (inverse);

    nvgTransformMultiply (scissor, inverse);

    const auto tex = extent[0] * std::abs (scissor[0]) + extent[1] * std::abs (scissor[2]);
    const auto tey = extent[0] * std::abs (scissor[1]) + extent[1] * std::abs (scissor[3]);
    bounds = { scissor[4] - tex, scissor[5] - tey, tex * 2.0f, tey * 2.0f };
    return true;
}

Rectangle<int> NanoVGGraphicsContext::getClipBounds() const
{
    Rectangle<float> b;

    if (nvg == nullptr || ! getScissorBounds (b))
        return {};

    // The casts truncate, so fractional edges are dropped: (40.7, 35.2, 19.6, 9.9) becomes (40,
    // 35, 19, 9).
    return { (int) b.getX(), (int) b.getY(), (int) b.getWidth(), (int) b.getHeight() };
}

bool NanoVGGraphicsContext::isClipEmpty() const
{
    Rectangle<float> b;
    // With no context or no scissor the clip counts as not empty.
    return nvg != nullptr && getScissorBounds (b) && (b.getWidth() < 0.0f || b.getHeight() < 0.0f);
}

bool NanoVGGraphicsContext::clipToRectangle (const Rectangle<int>& r)
{
    if (nvg == nullptr)
        return false;

    // NanoVG intersects in its transformed space; the result is read back to tell whether anything
    // is still visible.
    nvgIntersectScissor (nvg, (float) r.getX(), (float) r.getY(), (float) r.getWidth(), (float) r.getHeight());
    const auto b = getClipBounds();
    return b.getWidth() > 0 && b.getHeight() > 0;
}

bool NanoVGGraphicsContext::clipToRectangleList (const RectangleList<int>& list)
{
    if (nvg == nullptr)
        return false;

    // The clip becomes the rectangles' common area: a scissor cannot hold a union.
    for (auto& r : list)
        nvgIntersectScissor (nvg, (float) r.getX(), (float) r.getY(), (float) r.getWidth(), (float) r.getHeight());

    const auto b = getClipBounds();
    return b.getWidth() > 0 && b.getHeight() > 0;
}

void NanoVGGraphicsContext::clipToPath (const Path& path, const AffineTransform& t)
{
    if (nvg == nullptr)
        return;

    // The path clip is only its transformed bounding box, so areas inside the box but outside the
    // shape stay drawable.
    const auto box = path.getBounds().transformedBy (t);
    nvgIntersectScissor (nvg, box.getX(), box.getY(), box.getWidth(), box.getHeight());
}

bool NanoVGGraphicsContext::clipRegionIntersects (const Rectangle<int>& r)
{
    const auto clip = getClipBounds();
    return ! r.isEmpty() && ! clip.isEmpty() && clip.intersects (r);
}

//==============================================================================
void NanoVGGraphicsContext::saveState()
{
    if (nvg != nullptr)
        nvgSave (nvg); // NanoVG keeps at most 32 states and ignores a save beyond that
}

void NanoVGGraphicsContext::restoreState()
{
    if (nvg != nullptr)
        nvgRestore (nvg); // never pops the last state
}

void NanoVGGraphicsContext::beginTransparencyLayer (float opacity)
{
    // The layer is a saved state with a global alpha: restoreState undoes the alpha, and nothing
    // is composited off-screen.
    saveState();

    if (nvg != nullptr)
        nvgGlobalAlpha (nvg, opacity);
}

void NanoVGGraphicsContext::endTransparencyLayer()
{
    restoreState();
}

void NanoVGGraphicsContext::setFill (const FillType& newFill)
{
    fill = newFill;
}

void NanoVGGraphicsContext::setOpacity (float opacity)
{
    // Clamped and rounded to a byte, so 0.5 gives 128; only the fill's plain colour takes it,
    // while gradient stops keep their own alpha.
    const auto alpha = opacity <= 0.0f ? 0 : opacity >= 1.0f ? 255 : roundToInt (opacity * 255.0f);
    fill.colour = fill.colour.withAlpha ((uint8) alpha);
}

void NanoVGGraphicsContext::applyFillToPaint()
{
    // NanoVG paints hold two colours, so a gradient keeps only its first and last stops; one with
    // no stops sets no paint and the previous one stays.
    if (fill.isGradient())
    {
        const auto& g = *fill.gradient;
        const auto numStops = g.getNumColours();

        if (numStops == 1)
        {
            nvgFillColor (nvg, toNVGColour (g.getColour (0)));
        }
        else if (numStops >= 2)
        {
            const auto inner = toNVGColour (g.getColour (0));
            const auto outer = toNVGColour (g.getColour (numStops - 1));

            if (g.isRadial)
            {
                // A circle through the second point, as JUCE draws radial gradients.
                const auto radius = g.point1.getDistanceFrom (g.point2);
                nvgFillPaint (nvg, nvgRadialGradient (nvg, g.point1.x, g.point1.y, 0.0f, radius, inner, outer));
            }
            else
            {
                nvgFillPaint (nvg, nvgLinearGradient (nvg, g.point1.x, g.point1.y, g.point2.x, g.point2.y, inner, outer));
            }
        }

        return;
    }

    // A tiled image sets no paint here, so the fill keeps whatever paint NanoVG had last.
    if (! fill.isTiledImage())
        nvgFillColor (nvg, toNVGColour (fill.colour));
}

void NanoVGGraphicsContext::fillRect (const Rectangle<int>& r, bool)
{
    fillRect (r.toFloat());
}

void NanoVGGraphicsContext::fillRect (const Rectangle<float>& r)
{
    if (nvg == nullptr)
        return;

    nvgBeginPath (nvg);
    applyFillToPaint();
    nvgRect (nvg, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    nvgFill (nvg);
}

void NanoVGGraphicsContext::fillRectList (const RectangleList<float>& list)
{
    for (auto& r : list)
        fillRect (r);
}

void NanoVGGraphicsContext::appendPath (const Path& path, const AffineTransform& t)
{
    // Each append begins a fresh NanoVG path so commands left from an earlier fill or stroke are
    // not drawn again.
    nvgBeginPath (nvg);
    NanoVGSink sink { nvg };
    NanoVGPathConverter::convert (sink, path, t);
}

void NanoVGGraphicsContext::fillPath (const Path& path, const AffineTransform& t)
{
    if (nvg == nullptr)
        return;

    appendPath (path, t);
    applyFillToPaint();
    nvgFill (nvg);
}

void NanoVGGraphicsContext::strokePath (const Path& path, const PathStrokeType& stroke, const AffineTransform& t)
{
    if (nvg == nullptr)
        return;

    // A style with no case leaves the previous cap or join in force.
    switch (stroke.getEndStyle())
    {
        case PathStrokeType::butt:    nvgLineCap (nvg, NVG_BUTT); break;
        case PathStrokeType::square:  nvgLineCap (nvg, NVG_SQUARE); break;
        case PathStrokeType::rounded: nvgLineCap (nvg, NVG_ROUND); break;
        default: break;
    }

    switch (stroke.getJointStyle())
    {
        case PathStrokeType::mitered: nvgLineJoin (nvg, NVG_MITER); break;
        case PathStrokeType::curved:  nvgLineJoin (nvg, NVG_ROUND); break;
        case PathStrokeType::beveled: nvgLineJoin (nvg, NVG_BEVEL); break;
        default: break;
    }

    nvgStrokeWidth (nvg, stroke.getStrokeThickness());
    appendPath (path, t);

    // Only a plain colour fill sets the stroke colour; with a gradient or image fill the last
    // stroke colour stays.
    if (fill.isColour())
        nvgStrokeColor (nvg, toNVGColour (fill.colour));

    nvgStroke (nvg);
}

void NanoVGGraphicsContext::drawLine (const Line<float>& line)
{
    if (nvg == nullptr)
        return;

    // No width, cap or join is set here, so the line uses what the last strokePath left in the
    // NanoVG state.
    nvgBeginPath (nvg);
    nvgMoveTo (nvg, line.getStartX(), line.getStartY());
    nvgLineTo (nvg, line.getEndX(), line.getEndY());

    if (fill.isColour())
        nvgStrokeColor (nvg, toNVGColour (fill.colour));

    nvgStroke (nvg);
}

//==============================================================================
int NanoVGGraphicsContext::createTexture (const Image& source)
{
    // A private RGBA copy: JUCE keeps ARGB pixels as BGRA bytes in memory.
    const auto image = source.getFormat() == Image::ARGB ? source : source.convertedToFormat (Image::ARGB);
    const auto w = image.getWidth(), h = image.getHeight();
    // Sized in size_t so the width times height times 4 product is computed without int overflow.
    std::vector<uint8> rgba ((size_t) w * (size_t) h * 4);

    const Image::BitmapData bitmap (image, Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
    {
        const auto* src = bitmap.getLinePointer (y);
        auto* dst = rgba.data() + (size_t) y * (size_t) w * 4;

        for (int x = 0; x < w; ++x, src += bitmap.pixelStride, dst += 4)
        {
            // Swapping bytes 0 and 2 turns each BGRA pixel into RGBA: stored bytes (10, 20, 30,
            // 255) become (30, 20, 10, 255).
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }

    return nvgCreateImageRGBA (nvg, w, h, 0, rgba.data());
}

void NanoVGGraphicsContext::deleteTexture (int imageId)
{
    if (nvg != nullptr)
        nvgDeleteImage (nvg, imageId);
}

void NanoVGGraphicsContext::drawImage (const Image& image, const AffineTransform& t)
{
    if (nvg == nullptr || ! image.isValid())
        return;

    const auto imageId = textures.getTexture (image);

    // Rotation and shear are not honoured: the image is stretched into its bounding box.
    const auto box = image.getBounds().toFloat().transformedBy (t);

    nvgBeginPath (nvg);
    nvgRect (nvg, box.getX(), box.getY(), box.getWidth(), box.getHeight());
    // The pattern spans the same box as the rectangle, so the whole image is scaled to fill it at
    // full alpha.
    nvgFillPaint (nvg, nvgImagePattern (nvg, box.getX(), box.getY(), box.getWidth(), box.getHeight(), 0.0f, imageId, 1.0f));
    nvgFill (nvg);
}

//==============================================================================
NanoVGGraphicsContext::GlyphTable NanoVGGraphicsContext::buildGlyphTable (Typeface* typeface)
{
    GlyphTable table;

    if (typeface == nullptr)
        return table;

    const auto& chars = printableAscii();
    Array<int> glyphs;
    Array<float> offsets;
    // Glyph numbers come back in the string's character order, which is what lets index i pair a
    // glyph with chars[i].
    typeface->getGlyphPositions (chars, glyphs, offsets);

    for (int i = 0; i < chars.length(); ++i)
        table[i < glyphs.size() ? glyphs[i] : 0] = (int) chars[i];

    return table;
}

char NanoVGGraphicsContext::characterForGlyph (const GlyphTable& table, int glyphNumber)
{
    const auto it = table.find (glyphNumber);
    // Every stored code lies in 32..126, so keeping the low byte loses nothing.
    return it != table.end() ? (char) (it->second & 0xff) : '?';
}

bool NanoVGGraphicsContext::selectFont (const String& name)
{
    if (nvg == nullptr)
        return false;

    // A name already registered reuses its table and adds no second NanoVG font.
    if (auto it = fontTable.find (name); it != fontTable.end())
    {
        currentGlyphTable = &it->second;
        return true;
    }

    const auto& data = regularFontData();

    // NanoVG reads the static block in place and, with the last argument 0, never frees it, so it
    // must outlive the context, which the function-local static ensures; a negative result means
    // registration failed.
    if (data.isEmpty()
        || nvgCreateFontMem (nvg, name.toRawUTF8(), static_cast<unsigned char*> (const_cast<void*> (data.getData())),
                             (int) data.getSize(), 0) < 0)
        return false;

    auto& table = fontTable[name];
    // A copy of the shared table goes under this name; pointers to std::map elements stay valid as
    // later names are added.
    table = regularFontGlyphTable();
    currentGlyphTable = &table;
    return true;
}

void NanoVGGraphicsContext::setFont (const Font& newFont)
{
    font = newFont;

    if (nvg == nullptr)
        return;

    const auto typeface = font.getTypefacePtr();
    const auto style = font.getTypefaceStyle();

    // The name lookups only run when the typeface or style differs from the last font's; the
    // face and size are set every time, since frames and restored states reset them in NanoVG.
    if (typeface != nullptr && typeface == selectedTypeface && style == selectedStyle)
    {
        currentGlyphTable = selectedGlyphTable;
    }
    else
    {
        // The typeface's name, or the font's typeface name when it has no typeface, a hyphen and
        // the style: "Roboto" and "Regular" give "Roboto-Regular". Any new name is registered with
        // the embedded face, so this succeeds whenever the font data loaded.
        const auto lookupName = (typeface != nullptr ? typeface->getName() : font.getTypefaceName()) + "-" + style;
        const auto selected = selectFont (lookupName);

        // On failure the default font's id is used and the typeface is cleared, so the next call
        // looks the name up again.
        selectedFontId = nvgFindFont (nvg, (selected ? lookupName : defaultTypefaceName).toRawUTF8());
        selectedTypeface = selected ? typeface : nullptr;
        selectedStyle = style;
        selectedGlyphTable = currentGlyphTable;
    }

    nvgFontFaceId (nvg, selectedFontId);
    nvgFontSize (nvg, font.getHeight());
}

void NanoVGGraphicsContext::drawGlyph (int glyphNumber, const AffineTransform& t)
{
    if (nvg == nullptr || currentGlyphTable == nullptr)
        return;

    // A one-character string: the glyph's ASCII character, or '?' when the table has no entry for
    // it.
    const char text[2] = { characterForGlyph (*currentGlyphTable, glyphNumber), 0 };
    nvgFillColor (nvg, toNVGColour (fill.colour));
    // Only the transform's translation places the glyph; scale and rotation are ignored, and the
    // size is the one setFont set.
    nvgText (nvg, t.mat02, t.mat12, text, text + 1);
}

bool NanoVGGraphicsContext::drawTextLayout (const AttributedString& s, const Rectangle<float>& area)
{
    // Reports the layout as handled even without a context.
    if (nvg == nullptr)
        return true;

    // Save and restore keep the scissor and the per-run fonts and colours from outliving this
    // call.
    nvgSave (nvg);
    nvgIntersectScissor (nvg, area.getX(), area.getY(), area.getWidth(), area.getHeight());

    const auto utf8 = s.getText().toStdString();
    const auto* text = utf8.c_str();
    // Attribute ranges are used as byte offsets into this UTF-8 text; for ASCII text each byte is
    // one character.
    const auto length = (int) utf8.size();
    nvgTextAlign (nvg, NVG_ALIGN_TOP);

    auto x = area.getX();
    const auto y = area.getY();

    for (int i = 0; i < s.getNumAttributes(); ++i)
    {
        const auto& attribute = s.getAttribute (i);
        setFont (attribute.font);
        nvgFillColor (nvg, toNVGColour (attribute.colour));

        // The start stays within 0..length and the end within start..length, so a range past the
        // end or reversed draws nothing rather than reading past the text.
        const auto start = jlimit (0, length, attribute.range.getStart());
        const auto end = jlimit (start, length, attribute.range.getEnd());
        // nvgText returns the x where its text ended, so each run continues after the previous
        // one; all runs share one line at the top y, with no wrapping.
        x = nvgText (nvg, x, y, text + start, text + end);
    }

    nvgRestore (nvg);
    return true;
}
} // namespace juce
