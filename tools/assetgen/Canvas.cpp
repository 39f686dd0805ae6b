/*
 * Renders artwork at a multiple of its target size and reduces it by averaging, and holds the
 * shared drawing helpers. The constructor makes a transparent ARGB image `factor` times larger and
 * scales its Graphics, so callers draw in target coordinates. finish() then averages each factor ×
 * factor block into one pixel. art::font loads the regular and bold faces once from a settable
 * folder and falls back to a default font, and drawGlow stacks translucent circles.
 */
#include "Canvas.h"

Canvas::Canvas (int w, int h, int oversample)
    : width (w), height (h), factor (oversample),
      big (juce::Image::ARGB, w * oversample, h * oversample, true),
      g (big)
{
    // With factor 3, a 10 × 10 rectangle drawn in target units fills 30 × 30 pixels of `big`.
    g.addTransform (juce::AffineTransform::scale ((float) factor));
}

juce::Image Canvas::finish() const
{
    juce::Image out (juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData src (big, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    // This is the number of samples per output pixel: with factor 3, n is 9.
    const int n = factor * factor;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Average premultiplied values, which weights colour by coverage.
            int a = 0, r = 0, gr = 0, b = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (x * factor + dx, y * factor + dy));
                    a += p->getAlpha(); r += p->getRed(); gr += p->getGreen(); b += p->getBlue();
                }
            auto* q = reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y));
            // Adding n/2 before dividing rounds to the nearest value. With factor 3, five samples
            // of alpha 255 and four of 0 sum to 1275, and (1275 + 4) / 9 gives 142.
            q->setARGB ((juce::uint8) ((a + n / 2) / n), (juce::uint8) ((r + n / 2) / n),
                        (juce::uint8) ((gr + n / 2) / n), (juce::uint8) ((b + n / 2) / n));
        }
    return out;
}

namespace art
{
    namespace
    {
        // setFontFolder replaces this default, but it only takes effect before the first font()
        // call.
        juce::File fontFolder { "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF" };

        juce::Typeface::Ptr loadFace (const juce::String& name)
        {
            juce::MemoryBlock data;
            if (! fontFolder.getChildFile (name).loadFileAsData (data))
                return {};
            // Returns null when the file cannot be read, and font() then falls back.
            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        }
    }

    void setFontFolder (const juce::File& folder) { fontFolder = folder; }

    juce::Font font (bool bold, float height)
    {
        // The faces load on the first call, from whatever folder is set at that moment, and are
        // never reloaded.
        static juce::Typeface::Ptr regular = loadFace ("Roboto-Regular.ttf");
        static juce::Typeface::Ptr boldFace = loadFace ("Roboto-Bold.ttf");
        auto face = bold ? boldFace : regular;
        if (face == nullptr)
            return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
        return juce::Font (face).withHeight (height);
    }

    void drawGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float strength)
    {
        const int steps = 24;
        // Circles are painted from the largest radius down to the smallest, so the centre lies
        // under all 24 layers and is brightest. Each layer's alpha also rises inward: at t = 1 it
        // is strength × 0.009, and at t = 1/24 it is about strength × 0.058.
        for (int i = steps; i > 0; --i)
        {
            const float t = (float) i / (float) steps;
            const float r = radius * t;
            const float alpha = strength * 0.06f * (1.0f - t * 0.85f);
            // jlimit keeps alpha inside 0..1 when a large strength would push it past 1.
            g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
            g.fillEllipse (centre.x - r, centre.y - r, 2 * r, 2 * r);
        }
    }
}
