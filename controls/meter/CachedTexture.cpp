/*
 * Turns a JUCE image into a NanoVG texture and draws it through the NanoVG context held by a
 * Render3DManager's OpenGL context. createCachedTexture makes a record only while that context
 * exists and leaves the upload to the first draw. drawCachedTexture rescales and uploads again
 * whenever the drawn size changes, freeing the previous texture first, then fills the area with
 * it; releaseCachedTexture frees the texture in the context it is given. fillBand paints plain
 * colour bands in the same context.
 */
#include "controls/meter/CachedTexture.h"

#include "controls/image/ResizeImage.h"
#include "gpu/render/Render3DManager.h"

// Null when there is no manager or its OpenGL context holds no NanoVG context.
NVGcontext* getRendererNanoVG (const juce::Render3DManager* manager) noexcept
{
    if (manager != nullptr)
        if (auto* g = manager->openGLContext.nanoVGContext.get())
            return g->getContext();

    return nullptr;
}

std::unique_ptr<CachedTexture> createCachedTexture (const juce::Render3DManager* manager, const juce::Image& source)
{
    if (getRendererNanoVG (manager) == nullptr)
        return nullptr;

    auto texture = std::make_unique<CachedTexture>();
    texture->sourceImage = source;
    return texture;
}

void drawCachedTexture (CachedTexture& texture, NVGcontext* ctx, juce::Rectangle<float> area, float alpha)
{
    if (ctx == nullptr)
        return;

    // The rounded size is compared with the last one; e.g. 40.4 × 199.6 becomes 40 × 200, so
    // sub-pixel changes do not cause another upload.
    const juce::Rectangle<int> size (juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()));

    if (size != texture.scaledBounds)
    {
        texture.scaledBounds = size;
        texture.scaledImage = {};

        // The channel swap below works in place: it needs pixels of its own. A resized copy
        // always is one, even at the source's own size; JUCE's rescaling would hand back the
        // source itself there, often the one picture the image cache shares with everyone.
        if (texture.sourceImage.isValid() && ! size.isEmpty())
            texture.scaledImage = resizeImage (texture.sourceImage, size.getWidth(), size.getHeight())
                                      .convertedToFormat (juce::Image::ARGB);

        // The old texture is deleted before a new one is made, even when no new image could be
        // made; nvgImage then stays -1 and nothing is drawn.
        releaseCachedTexture (texture, ctx);

        if (! texture.scaledImage.isValid())
            return;

        {
            // JUCE keeps ARGB pixels as B, G, R, A bytes; NanoVG takes R, G, B, A.
            const juce::Image::BitmapData pixels (texture.scaledImage, juce::Image::BitmapData::readWrite);

            for (int y = 0; y < pixels.height; ++y)
            {
                auto* p = pixels.getLinePointer (y);

                for (int x = 0; x < pixels.width; ++x, p += pixels.pixelStride)
                    std::swap (p[0], p[2]);
            }

            // Tightly packed rows are uploaded as they are; rows with padding are first copied
            // into a packed buffer.
            if (pixels.lineStride == pixels.width * 4)
                texture.nvgImage = nvgCreateImageRGBA (ctx, pixels.width, pixels.height, 0, pixels.data);
            else
            {
                juce::HeapBlock<juce::uint8> packed ((size_t) pixels.width * (size_t) pixels.height * 4);

                for (int y = 0; y < pixels.height; ++y)
                    memcpy (packed + (size_t) y * (size_t) pixels.width * 4, pixels.getLinePointer (y), (size_t) pixels.width * 4);

                texture.nvgImage = nvgCreateImageRGBA (ctx, pixels.width, pixels.height, 0, packed);
            }
        }

        // Any id of 0 or less is stored as -1, so it is neither drawn nor deleted later.
        if (texture.nvgImage <= 0)
            texture.nvgImage = -1;
    }

    if (texture.nvgImage < 0)
        return;

    const auto w = (float) texture.scaledBounds.getWidth();
    const auto h = (float) texture.scaledBounds.getHeight();
    nvgBeginPath (ctx);
    nvgRect (ctx, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    nvgFillPaint (ctx, nvgImagePattern (ctx, area.getX(), area.getY(), w, h, 0.0f, texture.nvgImage, alpha));
    nvgFill (ctx);
}

void releaseCachedTexture (CachedTexture& texture, NVGcontext* ctx)
{
    if (ctx != nullptr && texture.nvgImage >= 0)
        nvgDeleteImage (ctx, texture.nvgImage);

    texture.nvgImage = -1;
}

void fillBand (NVGcontext* ctx, juce::Rectangle<float> area, juce::Colour colour, float y, float height)
{
    if (ctx == nullptr || area.isEmpty())
        return;

    const auto bottom = area.getBottom();
    // Height 0 or less means down to the area's bottom; e.g. bottom 200 and y 150 give a 50 px
    // band.
    const auto h = height > 0.0f ? height : bottom - y;

    if (h <= 0.0f)
        return;

    nvgBeginPath (ctx);
    nvgRect (ctx, area.getX(), y, area.getWidth(), h);
    nvgFillColor (ctx, toNvgColour (colour));
    nvgFill (ctx);
}
