/*
 * Paints the panel backgrounds, a square logo, and the fills for the level and gain-reduction
 * bars. The two panels start from panelBase and then add recessed plates, knob wells and captions.
 * controlBounds and knobPlacement convert a control's fractional position on the 834 × 212 panel
 * into background pixels, so wells and captions land under the controls placed at those fractions.
 * logoMark's compression curve serves both the panel title and the logo, which adds a glow and a
 * dot at the curve's knee control point. The BarArtwork functions fill opaque RGB images pixel by
 * pixel with clamped colour blends.
 */
#include "PanelArtwork.h"

#include "Canvas.h"

using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::PathStrokeType;
using juce::Point;
using juce::Rectangle;

namespace
{
    // The knob panel is 834 x 212 on screen; its background is drawn at 1 / 0.4 of that.
    constexpr float panelScale = 0.4f;
    // The background size: 2084 × 0.4 rounds to 834 and 531 × 0.4 rounds to 212, the panel size
    // the control fractions refer to.
    constexpr float bgW = 2084.0f, bgH = 531.0f;

    Rectangle<float> controlBounds (double x, double y, double w, double h)
    {
        // Place a control from its fractions the way the panel does, in background pixels.
        const double pw = std::round (bgW * panelScale), ph = std::round (bgH * panelScale);
        // The left and top are floored and the right and bottom ceiled, widening the box outward
        // to whole panel pixels before dividing by 0.4. For the knob row, y = 0.38 and h =
        // 0.457547 give 80.56 → 80 and 177.56 → 178, a 98-pixel box that becomes y 200 and height
        // 245 here.
        const double x0 = std::floor (x * pw), y0 = std::floor (y * ph);
        const double x1 = std::ceil (w * pw + x * pw), y1 = std::ceil (h * ph + y * ph);
        return Rectangle<double> (x0, y0, x1 - x0, y1 - y0).toFloat() / panelScale;
    }

    // Where the centre of a knob frame lands, and the scale of one frame pixel, given the
    // control's bounds, the frame size and the image rectangle it is drawn into.
    std::pair<Point<float>, float> knobPlacement (Rectangle<float> b, float frame, Rectangle<float> img)
    {
        // s fits a square frame inside the bounds, with the smaller ratio winning; ox and oy
        // centre it along the longer side.
        const float s = std::min (b.getWidth() / frame, b.getHeight() / frame);
        const float ox = (b.getWidth() - frame * s) * 0.5f, oy = (b.getHeight() - frame * s) * 0.5f;
        // sx and sy scale frame units to the image rectangle's size. For the knobs' {5, -15, 128,
        // 128} in a 140 frame, u·sx + x = 64 + 5 = 69 and u·sy + y = 64 − 15 = 49.
        const float sx = img.getWidth() / frame, sy = img.getHeight() / frame;
        const float u = frame * 0.5f;
        const Point<float> c (b.getX() + s * (u * sx + img.getX()) + ox * sx,
                              b.getY() + s * (u * sy + img.getY()) + oy * sy);
        // Returns the centre and the size of one frame unit in background pixels, so callers can
        // give radii in frame units.
        return { c, s * sx };
    }

    void caption (Graphics& g, const juce::String& text, Point<float> centre, float height, Colour colour, bool bold = true)
    {
        g.setColour (colour);
        g.setFont (art::font (bold, height).withExtraKerningFactor (0.12f));
        // The box is 400 wide and twice the font height tall, centred on the point; with ellipses
        // off, text wider than the box is not shortened with an ellipsis.
        g.drawText (text, Rectangle<float> (centre.x - 200.0f, centre.y - height, 400.0f, height * 2.0f),
                    juce::Justification::centred, false);
    }

    void recessedPlate (Graphics& g, Rectangle<float> r, float corner)
    {
        g.setGradientFill (ColourGradient (Colour (0xff0e141a), r.getX(), r.getY(), Colour (0xff141b23), r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);
        // Inner shadow along the top edge.
        for (int i = 0; i < 10; ++i)
        {
            g.setColour (juce::Colours::black.withAlpha (0.05f));
            // Ten faint outlines, each inset 1.2 further, with 20 down to 2 trimmed from the
            // bottom, so their darkness piles up near the top edge and none reaches the plate's
            // lower border.
            g.drawRoundedRectangle (r.reduced ((float) i * 1.2f).withTrimmedBottom ((float) (10 - i) * 2.0f), corner, 2.0f);
        }
        g.setColour (Colour (0xff26313e));
        g.drawRoundedRectangle (r, corner, 2.0f);
        // Light catch along the lower edge.
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // Drawn 1.5 below the plate, outside it, and stopped one corner radius short of each end
        // so it stays off the rounded corners.
        g.drawLine (r.getX() + corner, r.getBottom() + 1.5f, r.getRight() - corner, r.getBottom() + 1.5f, 1.5f);
    }

    void knobWell (Graphics& g, Point<float> c, float r)
    {
        // The radial gradient runs from opaque at the centre to fully transparent at r; the partly
        // transparent stop at 0.72 holds the shade dark until the outer band, where it fades.
        ColourGradient well (Colour (0xff0a0f14), c.x, c.y, Colour (0x000a0f14), c.x + r, c.y, true);
        well.addColour (0.72, Colour (0xc00a0f14));
        g.setGradientFill (well);
        g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        g.setColour (Colour (0xff1f2935));
        // A ring at 0.86 r marks the edge of the well.
        g.drawEllipse (c.x - r * 0.86f, c.y - r * 0.86f, r * 1.72f, r * 1.72f, 1.5f);
    }

    void panelBase (Graphics& g, float w, float h)
    {
        g.setGradientFill (ColourGradient (Colour (0xff1c2530), 0, 0, Colour (0xff11171e), 0, h, false));
        g.fillAll();
        // Fine horizontal brushing.
        juce::Random rnd (7);
        // Draws one line every third row, each with its own alpha between 0.006 and 0.016.
        for (int y = 0; y < (int) h; y += 3)
        {
            g.setColour (juce::Colours::white.withAlpha (0.006f + 0.01f * rnd.nextFloat()));
            g.fillRect (0.0f, (float) y, w, 1.0f);
        }
        g.setColour (Colour (0xff2c3847));
        g.drawRect (Rectangle<float> (0, 0, w, h), 3.0f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.drawLine (3.0f, 4.5f, w - 3.0f, 4.5f, 1.5f);
    }

    void logoMark (Graphics& g, Rectangle<float> r, Colour colour, float stroke)
    {
        // The compression curve used in the logo: unity slope, a soft knee, then a flat slope.
        Path curve;
        // p maps unit coordinates into r with y flipped, so (0, 0) is the bottom-left corner and
        // (1, 1) the top-right.
        const auto p = [&r] (float x, float y) { return Point<float> (r.getX() + x * r.getWidth(), r.getBottom() - y * r.getHeight()); };
        curve.startNewSubPath (p (0.0f, 0.0f));
        curve.lineTo (p (0.46f, 0.46f));
        // The knee is a quadratic from (0.46, 0.46) to (0.74, 0.64) whose control point (0.6, 0.6)
        // lies on the unity line; the last segment rises 0.08 over 0.26, a slope of about 0.31.
        curve.quadraticTo (p (0.6f, 0.6f), p (0.74f, 0.64f));
        curve.lineTo (p (1.0f, 0.72f));
        g.setColour (colour);
        g.strokePath (curve, PathStrokeType (stroke, PathStrokeType::curved, PathStrokeType::rounded));
    }
}

namespace PanelArtwork
{
    Image controlPanel()
    {
        const int w = (int) bgW, h = (int) bgH;
        Canvas canvas (w, h, 2);
        auto& g = canvas.graphics();
        panelBase (g, bgW, bgH);

        // Title block.
        logoMark (g, { 62.0f, 40.0f, 54.0f, 54.0f }, art::accent, 7.0f);
        g.setColour (art::textLight);
        g.setFont (art::font (true, 60.0f).withExtraKerningFactor (0.16f));
        g.drawText ("SORVANE", Rectangle<float> (138.0f, 26.0f, 420.0f, 62.0f), juce::Justification::centredLeft, false);
        g.setColour (art::textDim);
        g.setFont (art::font (false, 21.0f).withExtraKerningFactor (0.3f));
        g.drawText ("SIDE-CHAIN COMPRESSOR", Rectangle<float> (141.0f, 86.0f, 500.0f, 26.0f), juce::Justification::centredLeft, false);

        // Compressor section.
        const auto compPlate = Rectangle<float> (40.0f, 140.0f, 1552.0f, 362.0f);
        // The compressor plate ends at x 1592, leaving a 20-pixel gap before the easy plate at
        // 1612.
        recessedPlate (g, compPlate, 22.0f);

        struct Knob { const char* label; double x; };
        // x is each knob's left edge as a fraction of the panel width; all the knobs share the
        // row, width and height fractions passed below.
        const Knob knobs[] = { { "THRESHOLD", 0.0719424 }, { "RATIO", 0.184652 }, { "ATTACK", 0.297362 },
                               { "RELEASE", 0.410072 }, { "KNEE", 0.521583 }, { "MAKE-UP", 0.641487 } };
        for (const auto& k : knobs)
        {
            const auto b = controlBounds (k.x, 0.38, 0.08753, 0.457547);
            // px converts frame units to background pixels, so the well radius (74) and the
            // caption offset (84 above centre) follow the knob's drawn size.
            const auto [c, px] = knobPlacement (b, 140.0f, { 5.0f, -15.0f, 128.0f, 128.0f });
            knobWell (g, c, 74.0f * px);
            caption (g, k.label, { c.x, c.y - 84.0f * px }, 24.0f, art::textDim);
        }
        // Dividers between the time constants and the level controls.
        for (const float x : { 1252.0f })
        {
            g.setColour (Colour (0xff222c38));
            // Inset 36 pixels from the plate's top and bottom.
            g.fillRect (x, compPlate.getY() + 36.0f, 2.0f, compPlate.getHeight() - 72.0f);
        }

        // Auto make-up switch caption.
        {
            const auto b = controlBounds (0.718225, 0.273585, 0.0323741, 0.169811);
            // The caption is centred 20 pixels below the control's bounds.
            caption (g, "AUTO", { b.getCentreX(), b.getBottom() + 20.0f }, 20.0f, art::textDim);
        }

        // Mode lamp captions, level with its two lamps.
        {
            const auto b = controlBounds (0.684652, 0.0849057, 0.0323741, 0.20283);
            // Fits a 65 × 100 frame into the bounds. bezelTop and bezelH are that frame's bezel at
            // scale 1 (top 6, height 100 − 12), and the 0.28 and 0.72 fractions match the lamp
            // centres in modeLampStrip.
            const float s = std::min (b.getWidth() / 65.0f, b.getHeight() / 100.0f);
            const float oy = b.getY() + (b.getHeight() - 100.0f * s) * 0.5f;
            const float bezelTop = 6.0f, bezelH = 88.0f;
            g.setFont (art::font (true, 19.0f).withExtraKerningFactor (0.12f));
            g.setColour (art::accentLight.withAlpha (0.8f));
            // Each box is 140 wide and ends 10 pixels left of the control. It is centred on its
            // lamp's height (−12 of a 24 height) and right-justified so the text sits against the
            // lamps.
            g.drawText ("COMP", Rectangle<float> (b.getX() - 150.0f, oy + s * (bezelTop + bezelH * 0.28f) - 12.0f, 140.0f, 24.0f),
                        juce::Justification::centredRight, false);
            g.setColour (art::amber.withAlpha (0.8f));
            g.drawText ("EASY", Rectangle<float> (b.getX() - 150.0f, oy + s * (bezelTop + bezelH * 0.72f) - 12.0f, 140.0f, 24.0f),
                        juce::Justification::centredRight, false);
        }

        // Easy section.
        const auto easyPlate = Rectangle<float> (1612.0f, 140.0f, 440.0f, 362.0f);
        recessedPlate (g, easyPlate, 22.0f);
        g.setColour (art::amber.withAlpha (0.85f));
        // A 3-pixel strip along the plate's top edge, inset 22 (the corner radius) at each end so
        // it stays on the straight part.
        g.fillRoundedRectangle (easyPlate.getX() + 22.0f, easyPlate.getY() - 1.0f, easyPlate.getWidth() - 44.0f, 3.0f, 1.5f);
        {
            const auto power = controlBounds (0.781775, 0.29717, 0.0455635, 0.216981);
            caption (g, "POWER", { power.getCentreX(), power.getBottom() + 20.0f }, 20.0f, art::textDim);

            // x 1862 is the centre of the easy plate (1612 + 440 / 2).
            caption (g, "EASY MODE", { 1862.0f, 188.0f }, 24.0f, art::amber);

            const auto sens = controlBounds (0.838129, 0.448113, 0.0719424, 0.448113);
            // This knob uses a 133-unit frame and a {3, -15, 125, 125} image rectangle rather than
            // the compressor knobs' 140, but the same 74 and 84 unit offsets.
            const auto [c, px] = knobPlacement (sens, 133.0f, { 3.0f, -15.0f, 125.0f, 125.0f });
            knobWell (g, c, 74.0f * px);
            caption (g, "SENSITIVITY", { c.x, c.y - 84.0f * px }, 22.0f, art::textDim);

            const auto vocal = controlBounds (0.936451, 0.523585, 0.028777, 0.207547);
            caption (g, "VOCAL", { vocal.getCentreX(), vocal.getBottom() + 20.0f }, 20.0f, art::textDim);
        }

        // Screws in the corners.
        for (const auto p : { Point<float> (22, 22), Point<float> (bgW - 22, bgH - 22), Point<float> (22, bgH - 22) })
        {
            // Each head is 16 pixels across and 22 in from both edges, with a gradient lit from
            // the upper left and a diagonal slot.
            g.setGradientFill (ColourGradient (Colour (0xff56626f), p.x - 6, p.y - 6, Colour (0xff1c232b), p.x + 6, p.y + 6, false));
            g.fillEllipse (p.x - 8, p.y - 8, 16, 16);
            g.setColour (Colour (0xff10151a));
            g.drawLine (p.x - 5, p.y + 5, p.x + 5, p.y - 5, 2.0f);
        }
        return canvas.finish();
    }

    Image compactPanel()
    {
        // A fixed size with no fractional placement; every position below is in these pixels.
        const int w = 986, h = 506;
        Canvas canvas (w, h, 2);
        auto& g = canvas.graphics();
        panelBase (g, (float) w, (float) h);

        logoMark (g, { 50.0f, 38.0f, 46.0f, 46.0f }, art::accent, 6.0f);
        g.setColour (art::textLight);
        g.setFont (art::font (true, 50.0f).withExtraKerningFactor (0.16f));
        g.drawText ("SORVANE", Rectangle<float> (114.0f, 28.0f, 400.0f, 52.0f), juce::Justification::centredLeft, false);
        g.setColour (art::amber);
        g.setFont (art::font (true, 20.0f).withExtraKerningFactor (0.3f));
        g.drawText ("EASY", Rectangle<float> (117.0f, 78.0f, 300.0f, 24.0f), juce::Justification::centredLeft, false);

        // The plate is inset 40 at the sides and bottom and starts 130 from the top, below the
        // title.
        const auto plate = Rectangle<float> (40.0f, 130.0f, (float) w - 80.0f, (float) h - 170.0f);
        recessedPlate (g, plate, 22.0f);
        g.setColour (art::amber.withAlpha (0.85f));
        g.fillRoundedRectangle (plate.getX() + 22.0f, plate.getY() - 1.0f, plate.getWidth() - 44.0f, 3.0f, 1.5f);

        // The knob well is centred 10 pixels below the plate's centre with radius 120; the side
        // captions sit 130 in from each plate edge and 80 below that centre.
        const Point<float> c (plate.getCentreX(), plate.getCentreY() + 10.0f);
        knobWell (g, c, 120.0f);
        caption (g, "SENSITIVITY", { c.x, c.y - 135.0f }, 24.0f, art::textDim);
        caption (g, "POWER", { plate.getX() + 130.0f, c.y + 80.0f }, 20.0f, art::textDim);
        caption (g, "VOCAL", { plate.getRight() - 130.0f, c.y + 80.0f }, 20.0f, art::textDim);
        return canvas.finish();
    }

    Image logo (int size)
    {
        Canvas canvas (size, size, 3);
        auto& g = canvas.graphics();
        const float s = (float) size;
        // The tile is inset 3.5 % per side with 20 % corners; every measure is a fraction of size,
        // so the logo scales.
        const auto box = Rectangle<float> (0, 0, s, s).reduced (s * 0.035f);
        const float corner = s * 0.2f;

        // Drop shadow, then the tile.
        for (int i = 10; i > 0; --i)
        {
            const float t = (float) i / 10.0f;
            // Alpha runs from 0.01 at the widest layer (t = 1) to 0.055 at the narrowest, and
            // every layer is shifted down by 1.2 % of size.
            g.setColour (juce::Colours::black.withAlpha (0.05f * (1.0f - t) + 0.01f));
            g.fillRoundedRectangle (box.expanded (s * 0.02f * t).translated (0, s * 0.012f), corner);
        }
        g.setGradientFill (ColourGradient (Colour (0xff24364a), box.getX(), box.getY(), Colour (0xff0c1117), box.getRight(), box.getBottom(), false));
        g.fillRoundedRectangle (box, corner);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle (box.reduced (1.0f), corner, s * 0.008f);

        // Faint grid of the transfer plot.
        const auto plot = box.reduced (s * 0.2f);
        // The plot is inset a further 20 % of size; i = 0 to 4 draws five lines each way,
        // splitting it into quarters.
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        for (int i = 0; i <= 4; ++i)
        {
            const float t = (float) i / 4.0f;
            g.drawLine (plot.getX() + t * plot.getWidth(), plot.getY(), plot.getX() + t * plot.getWidth(), plot.getBottom(), s * 0.006f);
            g.drawLine (plot.getX(), plot.getY() + t * plot.getHeight(), plot.getRight(), plot.getY() + t * plot.getHeight(), s * 0.006f);
        }
        // Unity reference.
        Path unity;
        unity.startNewSubPath (plot.getBottomLeft());
        unity.lineTo (plot.getTopRight());
        Path dashed;
        const float dashes[] = { s * 0.03f, s * 0.025f };
        // Dashes are 3 % of size on and 2.5 % off; the stroke becomes an outline path, which is
        // then filled.
        PathStrokeType (s * 0.008f).createDashedStroke (dashed, unity, dashes, 2);
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.fillPath (dashed);

        // The curve with a glow beneath it.
        for (int i = 6; i > 0; --i)
            logoMark (g, plot, art::accent.withAlpha (0.05f), s * (0.045f + 0.02f * (float) i));
        // Six wider strokes at 0.05 alpha come before this one, with widths from 0.165 down to
        // 0.065 of size, so their overlap brightens toward the curve; this main stroke, at 0.05 of
        // size, sits on top.
        logoMark (g, plot, art::accentLight, s * 0.05f);
        // Knee marker.
        const Point<float> knee (plot.getX() + 0.6f * plot.getWidth(), plot.getBottom() - 0.6f * plot.getHeight());
        // (0.6, 0.6) is logoMark's quadratic control point on the unity line, not a point the
        // curve passes through: the curve's midpoint is (0.6, 0.575).
        art::drawGlow (g, knee, s * 0.09f, art::accentLight, 2.0f);
        g.setColour (juce::Colours::white);
        g.fillEllipse (knee.x - s * 0.028f, knee.y - s * 0.028f, s * 0.056f, s * 0.056f);
        return canvas.finish();
    }
}

namespace BarArtwork
{
    namespace
    {
        // Clamps t to 0..1 before blending, so an out-of-range position gives an end colour.
        Colour mix (Colour a, Colour b, float t) { return a.interpolatedWith (b, juce::jlimit (0.0f, 1.0f, t)); }
        Colour scale (Colour c, float f)
        {
            // Multiplies each channel and rounds, and the result is opaque whatever the input's
            // alpha; every caller here passes a factor of at most 1, so the uint8 casts stay in
            // range.
            return Colour::fromRGB ((juce::uint8) juce::roundToInt (c.getRed() * f), (juce::uint8) juce::roundToInt (c.getGreen() * f),
                                    (juce::uint8) juce::roundToInt (c.getBlue() * f));
        }
    }

    Image horizontalLevelBar (int w, int h)
    {
        // The image is created without clearing because the loops write every pixel.
        Image img (Image::RGB, w, h, false);
        const Colour topL (74, 118, 2), topR (250, 204, 59), botL (51, 79, 3), botR (169, 137, 43);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // jmax (1, …) keeps a one-pixel-wide or one-pixel-tall image from dividing by
                // zero; tx or ty then stays 0.
                const float tx = (float) x / (float) juce::jmax (1, w - 1), ty = (float) y / (float) juce::jmax (1, h - 1);
                // A bilinear blend: each pixel mixes the top and bottom edge colours at tx, then
                // mixes those two results by ty.
                img.setPixelAt (x, y, mix (mix (topL, topR, tx), mix (botL, botR, tx), ty));
            }
        return img;
    }

    Image verticalLevelBar (int w, int h)
    {
        Image img (Image::RGB, w, h, false);
        const Colour top (0xfffacc3b), middle (0xff7dad0d), bottom (0xff4a7602);
        for (int y = 0; y < h; ++y)
        {
            const float t = (float) y / (float) juce::jmax (1, h - 1);
            // Two linear halves, top to middle over the first half and middle to bottom over the
            // second; at t = 0.5 both give the middle colour.
            const auto left = t < 0.5f ? mix (top, middle, t * 2.0f) : mix (middle, bottom, (t - 0.5f) * 2.0f);
            for (int x = 0; x < w; ++x)
            {
                // Darker towards the right edge: 90 % at the centre, 68 % at the edge.
                const float tx = (float) x / (float) juce::jmax (1, w - 1);
                // The left edge stays at full brightness; the factor falls 0.2 across the left
                // half and 0.22 across the right, meeting at 0.9 with no step.
                const float f = tx < 0.5f ? 1.0f - 0.2f * tx : 0.9f - 0.44f * (tx - 0.5f);
                img.setPixelAt (x, y, scale (left, f));
            }
        }
        return img;
    }

    Image gainReductionBar (int w, int h)
    {
        Image img (Image::RGB, w, h, false);
        const Colour top (0xfffc5656), bottom (0xffea4b4b);
        for (int y = 0; y < h; ++y)
        {
            const auto left = mix (top, bottom, (float) y / (float) juce::jmax (1, h - 1));
            for (int x = 0; x < w; ++x)
            {
                const float tx = (float) x / (float) juce::jmax (1, w - 1);
                // Brightness falls linearly from 1 at the left edge to 0.66 at the right.
                img.setPixelAt (x, y, scale (left, 1.0f - 0.34f * tx));
            }
        }
        return img;
    }
}
