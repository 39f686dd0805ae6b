/*
 * Paints control images and returns most of them as film strips, with the frames stacked top to
 * bottom. Each strip function draws one frame per state on a fresh Canvas, takes the image with
 * finish(), and joins the frames with stack, so frame i starts at row i times the frame height.
 * Most painters lay out their shapes on a fixed reference width (140 for knobs, 60, 33 or 65 for
 * the others) and multiply every measure by k, the ratio of the requested size to that reference,
 * so one layout serves any output size. The bypass switch and fader thumb use fixed pixel measures
 * instead. Shared helpers supply arcs, circles and layered soft shadows.
 */
#include "ControlArtwork.h"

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
    constexpr float pi = juce::MathConstants<float>::pi;
    // Angles follow JUCE's convention, with zero at twelve o'clock and increasing clockwise, so
    // the knob sweeps 1.5 pi (270 degrees) and the quarter-turn gap sits at the bottom.
    constexpr float arcStart = -0.75f * pi;   // 7:30, the minimum
    constexpr float arcEnd   =  0.75f * pi;   // 4:30, the maximum

    // Builds a transparent ARGB image as wide as frame 0 and frames.size() times its height, then
    // paints frame i at row i * h; every frame is expected to share frame 0's size, since a larger
    // one would overlap the next slot.
    Image stack (const juce::Array<Image>& frames)
    {
        const int w = frames[0].getWidth(), h = frames[0].getHeight();
        Image strip (Image::ARGB, w, h * frames.size(), true);
        Graphics g (strip);
        for (int i = 0; i < frames.size(); ++i)
            g.drawImageAt (frames[i], 0, i * h);
        return strip;
    }

    void strokeArc (Graphics& g, Point<float> c, float r, float from, float to, float width, Colour colour)
    {
        // Draws nothing for an empty or reversed sweep; the arc always runs clockwise from `from`
        // to `to`.
        if (to - from <= 0.0f)
            return;
        Path p;
        p.addCentredArc (c.x, c.y, r, r, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (p, PathStrokeType (width, PathStrokeType::curved, PathStrokeType::rounded));
    }

    void fillCircle (Graphics& g, Point<float> c, float r)
    {
        g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    }

    // A drop shadow under a round shape: rings of falling alpha below and around it.
    void roundShadow (Graphics& g, Point<float> c, float r, float spread, float alpha)
    {
        // Paints 12 circles from widest to narrowest, each shifted down by 0.45 of the spread; the
        // widest (t = 1) gets zero alpha and each smaller one more, so the overlap darkens toward
        // the shape. With alpha 0.9, the innermost (t = 1/12) gets 0.9 × 11/12 × 0.35 ≈ 0.29.
        for (int i = 12; i > 0; --i)
        {
            const float t = (float) i / 12.0f;
            g.setColour (juce::Colours::black.withAlpha (alpha * (1.0f - t) * 0.35f));
            fillCircle (g, c.translated (0.0f, spread * 0.45f), r + spread * t);
        }
    }

    Image knobFrame (int size, float proportion, Colour accent)
    {
        Canvas canvas (size, size);
        auto& g = canvas.graphics();
        // Layout is written for a 140-pixel frame: with size 70, k is 0.5 and the 58-unit arc
        // radius becomes 29 pixels.
        const float k = (float) size / 140.0f;
        const Point<float> c (size * 0.5f, size * 0.5f);

        // Scale dots just outside the arc: 11 steps from minimum to maximum.
        for (int i = 0; i <= 10; ++i)
        {
            // a steps from arcStart to arcEnd in ten steps of 0.15 pi; dots 0, 5 and 10 (minimum,
            // centre, maximum) are drawn larger.
            const float a = arcStart + (arcEnd - arcStart) * (float) i / 10.0f;
            const auto p = c.getPointOnCircumference (66.0f * k, a);
            g.setColour (Colour (0xff3a4859));
            fillCircle (g, p, (i == 0 || i == 10 || i == 5 ? 1.7f : 1.1f) * k);
        }

        // Value arc: dark track, then the lit part with a soft halo.
        const float arcR = 58.0f * k;
        // The full-range track goes down first so the lit part paints over it.
        strokeArc (g, c, arcR, arcStart, arcEnd, 6.0f * k, Colour (0xff222c38));
        // Proportion 0 gives arcStart, 1 gives arcEnd, and 0.5 gives angle 0, straight up.
        const float valueEnd = arcStart + (arcEnd - arcStart) * proportion;
        // At proportion 0 no lit arc or halo is drawn, leaving only the track.
        if (proportion > 0.0f)
        {
            // Two wide, faint strokes form the halo; they come before the 5k core so the core
            // stays crisp on top.
            strokeArc (g, c, arcR, arcStart, valueEnd, 12.0f * k, accent.withAlpha (0.12f));
            strokeArc (g, c, arcR, arcStart, valueEnd, 8.5f * k, accent.withAlpha (0.22f));
            Path arc;
            arc.addCentredArc (c.x, c.y, arcR, arcR, 0.0f, arcStart, valueEnd, true);
            const auto s = c.getPointOnCircumference (arcR, arcStart);
            const auto e = c.getPointOnCircumference (arcR, valueEnd);
            // The gradient runs between the arc's two end points, dark at the minimum and bright
            // at the current value, so its span differs in every frame.
            g.setGradientFill (ColourGradient (accent.darker (0.35f), s.x, s.y, accent.brighter (0.25f), e.x, e.y, false));
            g.strokePath (arc, PathStrokeType (5.0f * k, PathStrokeType::curved, PathStrokeType::rounded));
        }

        // Body: shadow, bevelled rim, then the face.
        const float rimR = 47.0f * k, faceR = 41.5f * k;
        // Order matters: the body covers the middle of everything drawn so far, and the pointer
        // must come after it to sit on the face.
        roundShadow (g, c, rimR, 9.0f * k, 0.9f);
        g.setGradientFill (ColourGradient (Colour (0xff4a5868), c.x, c.y - rimR, Colour (0xff10151b), c.x, c.y + rimR, false));
        fillCircle (g, c, rimR);
        g.setColour (Colour (0xff0b0f14));
        // A dark disc 1.2k larger than the face leaves a thin groove between rim and face.
        fillCircle (g, c, faceR + 1.2f * k);
        ColourGradient face (Colour (0xff323d4b), c.x - faceR * 0.4f, c.y - faceR * 0.6f,
                             Colour (0xff161c24), c.x + faceR * 0.5f, c.y + faceR, true);
        // The radial gradient is centred up and to the left of the middle, so the face reads as
        // lit from the upper left.
        g.setGradientFill (face);
        fillCircle (g, c, faceR);
        // A thin highlight along the top of the face.
        Path sheen;
        // The arc from -0.38 pi to 0.38 pi is symmetric about twelve o'clock, 1.5k inside the face
        // edge.
        sheen.addCentredArc (c.x, c.y, faceR - 1.5f * k, faceR - 1.5f * k, 0.0f, -0.38f * pi, 0.38f * pi, true);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.strokePath (sheen, PathStrokeType (1.4f * k));

        // Pointer: a light bar from the centre area to near the rim, with an accent tip.
        const float angle = arcStart + (arcEnd - arcStart) * proportion;
        // The pointer uses the same formula as the arc's end, so pointer and lit arc agree in
        // every frame; it spans radius 14k to 35k.
        const auto inner = c.getPointOnCircumference (14.0f * k, angle);
        const auto outer = c.getPointOnCircumference (35.0f * k, angle);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // A wider, darker copy shifted down 1.2k is drawn first as the pointer's shadow.
        g.drawLine ({ inner.translated (0, 1.2f * k), outer.translated (0, 1.2f * k) }, 5.5f * k);
        Path pointer;
        pointer.startNewSubPath (inner);
        pointer.lineTo (outer);
        g.setColour (Colour (0xffeef3f8));
        g.strokePath (pointer, PathStrokeType (4.2f * k, PathStrokeType::curved, PathStrokeType::rounded));
        g.setColour (accent.brighter (0.3f));
        // The tip dot sits at the pointer's outer end, radius 35k.
        fillCircle (g, c.getPointOnCircumference (35.0f * k, angle), 2.3f * k);

        return canvas.finish();
    }

    void roundedPanel (Graphics& g, Rectangle<float> r, float corner, Colour top, Colour bottom)
    {
        // A vertical gradient running from `top` at the rectangle's top edge to `bottom` at its
        // bottom edge.
        g.setGradientFill (ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);
    }

    void boxShadow (Graphics& g, Rectangle<float> r, float corner, float spread, float alpha)
    {
        // Uses the same layering as roundShadow with ten layers: each grows by spread × t, widens
        // its corner to match, and drops by 0.4 of the spread; the widest layer is fully
        // transparent.
        for (int i = 10; i > 0; --i)
        {
            const float t = (float) i / 10.0f;
            g.setColour (juce::Colours::black.withAlpha (alpha * (1.0f - t) * 0.3f));
            g.fillRoundedRectangle (r.expanded (spread * t).translated (0, spread * 0.4f), corner + spread * t);
        }
    }

    Image buttonFrame (int w, int h, bool on, Colour accent)
    {
        Canvas canvas (w, h);
        auto& g = canvas.graphics();
        // Reference width is 60: for a 60 × 80 frame k = 1 and the body is inset 8 pixels on every
        // side, giving a 44 × 64 body.
        const float k = (float) w / 60.0f;
        const auto body = Rectangle<float> (8.0f * k, 8.0f * k, w - 16.0f * k, h - 16.0f * k);

        boxShadow (g, body, 7.0f * k, 6.0f * k, 0.9f);
        // Rim and cap; a pressed (on) cap sits lower and darker.
        roundedPanel (g, body, 7.0f * k, Colour (0xff465464), Colour (0xff11161c));
        // The cap is the body inset by 2.2k and then shortened by 1.2k, at the bottom when off and
        // at the top when on, so the on cap's upper edge drops by 1.2k.
        const auto cap = body.reduced (2.2f * k).withTrimmedBottom (on ? 0.0f : 1.2f * k).withTrimmedTop (on ? 1.2f * k : 0.0f);
        roundedPanel (g, cap, 5.5f * k, on ? Colour (0xff232c37) : Colour (0xff2e3946), on ? Colour (0xff1a212a) : Colour (0xff1b222b));

        // Indicator bar near the top of the cap.
        const auto led = Rectangle<float> (cap.getCentreX() - 9.0f * k, cap.getY() + 8.0f * k, 18.0f * k, 4.5f * k);
        // The glow is painted before the bar so the bar covers its middle.
        if (on)
        {
            art::drawGlow (g, led.getCentre(), 16.0f * k, accent, 1.6f);
            g.setColour (accent.brighter (0.2f));
        }
        else
        {
            g.setColour (Colour (0xff0d1116));
        }
        g.fillRoundedRectangle (led, 2.2f * k);
        if (on)
        {
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            // A white core inset 3k by 1.4k gives the lit bar a hot centre.
            g.fillRoundedRectangle (led.reduced (3.0f * k, 1.4f * k), 1.0f * k);
        }

        // Three grip lines in the lower part of the cap.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        for (int i = 0; i < 3; ++i)
        {
            // For i = 0, 1 and 2 the lines sit 14k, 9k and 4k above the cap's bottom.
            const float y = cap.getBottom() - (14.0f - 5.0f * (float) i) * k;
            g.fillRoundedRectangle (cap.getCentreX() - 8.0f * k, y, 16.0f * k, 1.6f * k, 0.8f * k);
        }
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        for (int i = 0; i < 3; ++i)
        {
            // Each highlight starts where its dark line ends (1.6k lower), giving every groove a
            // lit lower lip.
            const float y = cap.getBottom() - (14.0f - 5.0f * (float) i) * k + 1.6f * k;
            g.fillRoundedRectangle (cap.getCentreX() - 8.0f * k, y, 16.0f * k, 0.8f * k, 0.4f * k);
        }
        return canvas.finish();
    }

    Image slideFrame (int w, int h, bool on, Colour accent)
    {
        Canvas canvas (w, h);
        auto& g = canvas.graphics();
        // Reference width is 33. The track is 15k wide, centred, with 5k margins top and bottom,
        // and its 7.5k corner radius makes both ends fully round.
        const float k = (float) w / 33.0f;
        const auto track = Rectangle<float> (w * 0.5f - 7.5f * k, 5.0f * k, 15.0f * k, h - 10.0f * k);

        g.setColour (Colour (0xff0a0e12));
        // A dark outline 1.2k larger than the track, with corner 8.7k = 7.5k + 1.2k so its curve
        // follows the track's.
        g.fillRoundedRectangle (track.expanded (1.2f * k), 8.7f * k);
        roundedPanel (g, track, 7.5f * k, on ? accent.darker (0.55f) : Colour (0xff141a21), on ? accent.darker (0.15f) : Colour (0xff1d252f));

        const float thumbR = 9.5f * k;
        // The thumb centre lies 7.5k from the chosen end, at the centre of the track's rounded
        // end: at the top when on, at the bottom when off.
        const Point<float> c (w * 0.5f, on ? track.getY() + 7.5f * k : track.getBottom() - 7.5f * k);
        roundShadow (g, c, thumbR, 4.0f * k, 1.0f);
        g.setGradientFill (ColourGradient (Colour (0xfff2f5f8), c.x, c.y - thumbR, Colour (0xffa9b4c0), c.x, c.y + thumbR, false));
        fillCircle (g, c, thumbR);
        g.setColour (Colour (0xff8c98a6));
        g.drawEllipse (c.x - thumbR, c.y - thumbR, 2 * thumbR, 2 * thumbR, 0.7f * k);
        if (on)
        {
            g.setColour (accent);
            fillCircle (g, c, 2.6f * k);
        }
        return canvas.finish();
    }

    void drawLamp (Graphics& g, Point<float> c, float r, bool lit, Colour colour)
    {
        // Recessed bezel, lens, and when lit a glow with a hot centre.
        g.setGradientFill (ColourGradient (Colour (0xff07090c), c.x, c.y - r * 1.4f, Colour (0xff3a4654), c.x, c.y + r * 1.4f, false));
        // The bezel's radius is 1.35 r, so it shows as a ring 0.35 r wide around the lens.
        fillCircle (g, c, r * 1.35f);
        if (lit)
        {
            // The glow reaches 2.6 r, beyond the bezel.
            art::drawGlow (g, c, r * 2.6f, colour, 2.2f);
            ColourGradient lens (colour.brighter (0.9f), c.x - r * 0.25f, c.y - r * 0.3f, colour.darker (0.2f), c.x + r, c.y + r, true);
            g.setGradientFill (lens);
        }
        else
        {
            // An unlit lens uses a darkened, desaturated form of the same colour, so a dark lamp
            // still hints at its hue.
            ColourGradient lens (colour.darker (2.2f).withSaturation (0.35f), c.x - r * 0.25f, c.y - r * 0.3f, Colour (0xff0e1217), c.x + r, c.y + r, true);
            g.setGradientFill (lens);
        }
        fillCircle (g, c, r);
        // Specular highlight.
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.14f));
        // The highlight is an ellipse 0.7 r by 0.42 r in the upper left of the lens.
        g.fillEllipse (c.x - r * 0.55f, c.y - r * 0.72f, r * 0.7f, r * 0.42f);
    }
}

namespace ControlArtwork
{
    Image knobStrip (int frameSize, int frames, Colour accent)
    {
        juce::Array<Image> all;
        // Frame i shows proportion i / (frames - 1), so the first frame is the minimum and the
        // last the maximum; 5 frames give 0, 0.25, 0.5, 0.75 and 1.
        for (int i = 0; i < frames; ++i)
            all.add (knobFrame (frameSize, (float) i / (float) (frames - 1), accent));
        return stack (all);
    }

    Image buttonStrip (int frameW, int frameH, Colour accent)
    {
        return stack ({ buttonFrame (frameW, frameH, false, accent), buttonFrame (frameW, frameH, true, accent) });
    }

    Image slideSwitchStrip (int frameW, int frameH, Colour accent)
    {
        return stack ({ slideFrame (frameW, frameH, false, accent), slideFrame (frameW, frameH, true, accent) });
    }

    Image lampStrip (int frameSize, Colour colour)
    {
        juce::Array<Image> all;
        // The lens radius is a fifth of the frame, so the 1.35 r bezel spans 54 % of the frame and
        // the 2.6 r glow reaches just past its edge.
        for (int lit = 0; lit < 2; ++lit)
        {
            Canvas canvas (frameSize, frameSize);
            const float r = (float) frameSize * 0.2f;
            drawLamp (canvas.graphics(), { frameSize * 0.5f, frameSize * 0.5f }, r, lit == 1, colour);
            all.add (canvas.finish());
        }
        return stack (all);
    }

    Image modeLampStrip (int frameW, int frameH, Colour upper, Colour lower)
    {
        juce::Array<Image> all;
        // state == 1 and state == 2 each light one lamp, so no frame lights both.
        for (int state = 0; state < 3; ++state)
        {
            Canvas canvas (frameW, frameH);
            auto& g = canvas.graphics();
            // Reference width is 65. A 65 × 100 frame gives k = 1 and an 88-pixel bezel, because
            // the bezel's height is the frame height minus 12k rather than a scaled constant.
            const float k = (float) frameW / 65.0f;
            const auto bezel = Rectangle<float> (frameW * 0.5f - 21.0f * k, 6.0f * k, 42.0f * k, frameH - 12.0f * k);
            boxShadow (g, bezel, 10.0f * k, 4.0f * k, 0.7f);
            roundedPanel (g, bezel, 10.0f * k, Colour (0xff1a2029), Colour (0xff242d38));
            g.setColour (Colour (0xff313d4b));
            g.drawRoundedRectangle (bezel, 10.0f * k, 1.0f * k);
            const float r = 9.0f * k;
            // Lamp centres sit at 28 % and 72 % of the bezel height; the control panel's caption
            // placement uses the same fractions.
            drawLamp (g, { frameW * 0.5f, bezel.getY() + bezel.getHeight() * 0.28f }, r, state == 1, upper);
            drawLamp (g, { frameW * 0.5f, bezel.getY() + bezel.getHeight() * 0.72f }, r, state == 2, lower);
            all.add (canvas.finish());
        }
        return stack (all);
    }

    Image bypassSwitch (int w, int h)
    {
        juce::Array<Image> all;
        // Each frame is h / 2 rows, rounded down by integer division, so an odd h yields a strip
        // one row shorter than h.
        const int fh = h / 2;
        for (int on = 0; on < 2; ++on)
        {
            Canvas canvas (w, fh);
            auto& g = canvas.graphics();
            // The track is inset a fixed 12 pixels, not scaled, and a radius of half its height
            // makes it a pill.
            const auto track = Rectangle<float> (0.0f, 0.0f, (float) w, (float) fh).reduced (12.0f, 12.0f);
            const float radius = track.getHeight() * 0.5f;
            boxShadow (g, track, radius, 5.0f, 0.6f);
            if (on == 1)
                roundedPanel (g, track, radius, art::bypassRed.brighter (0.1f), art::bypassRed.darker (0.35f));
            else
                roundedPanel (g, track, radius, Colour (0xff202833), Colour (0xff2a3542));
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawRoundedRectangle (track.reduced (0.5f), radius, 1.0f);

            // Track label: "ON" / "OFF" on the free side of the thumb.
            g.setFont (art::font (true, 15.0f));
            g.setColour (on == 1 ? juce::Colours::white.withAlpha (0.9f) : art::textDim);
            // The label area drops a square of the track's height from the thumb's side: when on,
            // the thumb is at the right and the text sits to the left.
            const auto labelArea = on == 1 ? track.withTrimmedRight (track.getHeight()) : track.withTrimmedLeft (track.getHeight());
            g.drawText (on == 1 ? "ON" : "OFF", labelArea, juce::Justification::centred);

            // The thumb's radius is 4 pixels smaller than the track's ends, and it is centred in
            // the end matching the state.
            const float thumbR = radius - 4.0f;
            const Point<float> c (on == 1 ? track.getRight() - radius : track.getX() + radius, track.getCentreY());
            roundShadow (g, c, thumbR, 4.0f, 1.0f);
            g.setGradientFill (ColourGradient (Colour (0xfff4f6f9), c.x, c.y - thumbR, Colour (0xffb3bdc8), c.x, c.y + thumbR, false));
            fillCircle (g, c, thumbR);
            all.add (canvas.finish());
        }
        return stack (all);
    }

    Image faderThumb (int w, int h)
    {
        Canvas canvas (w, h);
        auto& g = canvas.graphics();
        // Fixed pixel measures: the cap is inset 10 at left and right, 6 at the top and 10 at the
        // bottom.
        const auto cap = Rectangle<float> (10.0f, 6.0f, (float) w - 20.0f, (float) h - 16.0f);
        // Soft shadow along the bottom.
        for (int i = 8; i > 0; --i)
        {
            const float t = (float) i / 8.0f;
            // Alpha 0.09 × (1 − t) + 0.02 keeps even the widest layer at 0.02, and the layers sit
            // 4 + 3t below the cap, so the shadow spreads mostly downward.
            g.setColour (juce::Colours::black.withAlpha (0.09f * (1.0f - t) + 0.02f));
            g.fillRoundedRectangle (cap.expanded (5.0f * t, 2.0f * t).translated (0.0f, 4.0f + 3.0f * t), 6.0f);
        }
        roundedPanel (g, cap, 5.0f, Colour (0xff4a5666), Colour (0xff1a2029));
        roundedPanel (g, cap.reduced (2.0f), 4.0f, Colour (0xff343f4c), Colour (0xff222a34));
        // Grip ridges either side of the centre line.
        for (int i = -2; i <= 2; ++i)
        {
            // Ridges sit at ±7 and ±14 from the centre; offset 0 is skipped because the centre
            // line occupies it.
            if (i == 0)
                continue;
            const float x = cap.getCentreX() + (float) i * 7.0f;
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.fillRect (x - 0.75f, cap.getY() + 9.0f, 1.5f, cap.getHeight() - 18.0f);
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.fillRect (x + 0.75f, cap.getY() + 9.0f, 1.0f, cap.getHeight() - 18.0f);
        }
        // The light centre line.
        g.setColour (Colour (0xfff1f4f7));
        g.fillRoundedRectangle (cap.getCentreX() - 1.5f, cap.getY() + 4.0f, 3.0f, cap.getHeight() - 8.0f, 1.5f);
        return canvas.finish();
    }
}
