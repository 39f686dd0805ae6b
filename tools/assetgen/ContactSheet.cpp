/*
 * Builds one overview image from the files already written to the resources folder. It draws a
 * zoomed preview of the knob panel assembled from the film strips, then a tile for each PNG in
 * pngs and each SVG in svgs. Tiles are laid left to right and wrap into rows through a shared
 * placement cursor. A PNG that does not load is skipped, but an SVG that does not parse still gets
 * a tile captioned "not SVG". The sheet is drawn on a canvas of fixed height and then cropped to
 * the height used.
 */
#include "ContactSheet.h"

#include "Canvas.h"

namespace
{
    // id is written before the caption on a tile; "-" means no id, and the caption is shown alone.
    struct Entry
    {
        juce::String id, file, caption;
    };

    // The order here is the order of the tiles on the sheet.
    const Entry pngs[] = {
        { "1",     "images/logo.png",                  "product logo" },
        { "10",    "images/control_panel.png",         "control panel background" },
        { "11",    "images/control_panel_compact.png", "compact panel background" },
        { "6",     "images/knob_main.png",             "main knob strip" },
        { "7",     "images/knob_easy.png",             "easy knob strip" },
        { "4",     "images/switch_power.png",          "button strip" },
        { "13",    "images/switch_vocal.png",          "slide switch strip" },
        { "12",    "images/lamp_mode.png",             "mode lamp strip" },
        { "3",     "images/lamp_easy.png",             "easy lamp strip" },
        { "64013", "images/bypass_switch.png",         "bypass switch" },
        { "64033", "images/bypass_switch_palette.png", "bypass switch, palette" },
        { "8",     "images/bar_horizontal.png",        "level bar" },
        { "9",     "images/bar_vertical.png",          "level bar" },
        { "-",     "images/fader_thumb.png",           "fader thumb" },
        { "-",     "images/fader_level_bar.png",       "fader level bar" },
        { "-",     "images/meter_level_bar.png",       "meter level bar" },
        { "-",     "images/meter_gain_reduction_bar.png", "gain-reduction bar" },
    };

    const Entry svgs[] = {
        { "64008", "icons/new_version.svg", "new version" },     { "64009", "icons/collapse_expanded.svg", "collapse" },
        { "64010", "icons/collapse_collapsed.svg", "expand" },   { "64011", "icons/panel_frame_header.svg", "frame header" },
        { "64012", "icons/dismiss.svg", "dismiss" },             { "64014", "icons/ab_state_a.svg", "A" },
        { "64015", "icons/ab_state_b.svg", "B" },                { "64016", "icons/ab_sync.svg", "sync A/B" },
        { "64017", "icons/preset_delete.svg", "delete" },        { "64018", "icons/preset_open.svg", "open" },
        { "64019", "icons/input_muted.svg", "input muted" },     { "64020", "icons/main_menu.svg", "menu" },
        { "64021", "icons/settings.svg", "settings" },           { "64022", "icons/preset_previous.svg", "previous" },
        { "64023", "icons/preset_next.svg", "next" },            { "64024", "icons/compare.svg", "compare" },
        { "64026", "icons/help.svg", "help" },                   { "64027", "icons/redo.svg", "redo" },
        { "64028", "icons/preset_save.svg", "save" },            { "64029", "icons/preset_save_as.svg", "save as" },
        { "64030", "icons/undo.svg", "undo" },                   { "64031", "icons/season_winter.svg", "December" },
        { "64032", "icons/season_autumn.svg", "October" },
    };

    // Film strips are shown as a row of frames: first, a few between, last.
    juce::Image stripPreview (const juce::Image& strip, int frameW, int frameH)
    {
        // Integer division drops any rows below the last full frame. The caller only calls this
        // when the frame is shorter than the image, so frames is at least 1. With 127 frames, the
        // picks are 0, 31, 63, 95 and 126.
        const int frames = strip.getHeight() / frameH;
        juce::Array<int> pick;
        if (frames <= 4)
            for (int i = 0; i < frames; ++i) pick.add (i);
        else
            pick = { 0, frames / 4, frames / 2, (3 * frames) / 4, frames - 1 };

        // Each frame takes its width plus a 6-pixel gap, with the trailing gap removed: five
        // frames 140 wide give 5 × 146 − 6 = 724.
        juce::Image row (juce::Image::ARGB, pick.size() * (frameW + 6) - 6, frameH, true);
        juce::Graphics g (row);
        for (int i = 0; i < pick.size(); ++i)
            g.drawImageAt (strip.getClippedImage ({ 0, pick[i] * frameH, frameW, frameH }), i * (frameW + 6), 0);
        return row;
    }

    // Reads the frame size from the strip's "frame_w=.." / "frame_h=.." keywords.
    juce::Point<int> frameSize (const juce::MemoryBlock& png, const juce::Image& img)
    {
        // -1 means not found; the image's own size is used instead.
        int fw = -1, fh = -1;
        const auto* d = static_cast<const juce::uint8*> (png.getData());
        // Skips the 8-byte PNG signature. Each chunk is a 4-byte big-endian length, a 4-byte type,
        // the data and a 4-byte CRC, hence the step of 12 + len.
        size_t pos = 8;
        while (pos + 8 <= png.getSize())
        {
            const auto len = (size_t) ((d[pos] << 24) | (d[pos + 1] << 16) | (d[pos + 2] << 8) | d[pos + 3]);
            const juce::String type ((const char*) d + pos + 4, 4);
            // Reading stops at the first image-data chunk, so text chunks after it are not seen.
            // It also stops at a length that would run past the end of the file.
            if (type == "IDAT" || pos + 12 + len > png.getSize())
                break;
            if (type == "tEXt")
            {
                // A tEXt chunk holds a keyword, a NUL and then text. strnlen stops at the NUL, or
                // at len if there is none, so the result is the keyword alone, such as
                // "frame_w=140". getTrailingIntValue then reads 140 from it.
                const juce::String text ((const char*) d + pos + 8, strnlen ((const char*) d + pos + 8, len));
                if (text.startsWith ("frame_w=")) fw = text.getTrailingIntValue();
                if (text.startsWith ("frame_h=")) fh = text.getTrailingIntValue();
            }
            pos += 12 + len;
        }
        // A missing or non-positive value falls back to the image's own dimension, which the
        // caller treats as not a strip.
        return { fw > 0 ? fw : img.getWidth(), fh > 0 ? fh : img.getHeight() };
    }

    void tileCaption (juce::Graphics& g, juce::Rectangle<int> area, const Entry& e, const juce::String& size)
    {
        g.setColour (art::textLight);
        g.setFont (art::font (true, 14.0f));
        // Draws an 18-pixel heading line, then a 16-pixel size line under it.
        g.drawText (e.id == "-" ? e.caption : e.id + "  " + e.caption, area.removeFromTop (18), juce::Justification::centredLeft);
        g.setColour (art::textDim);
        g.setFont (art::font (false, 12.0f));
        g.drawText (size, area.removeFromTop (16), juce::Justification::centredLeft);
    }
}

namespace
{
    // x, y, w and h are fractions of the panel's on-screen size. image is where the frame lands
    // inside a frameW × frameH box.
    struct Placed
    {
        const char* file;
        double x, y, w, h;
        juce::Rectangle<float> image;   // where in a frame box the frame is drawn
        int frameW, frameH;
        float position;                 // 0..1 along the strip's frames
    };

    // The knob panel at `zoom` times its on-screen size, with every control drawn where the
    // panel places it, the frame fitted and offset the way the film-strip controls draw it.
    juce::Image panelPreview (const juce::File& root, float zoom)
    {
        const auto background = juce::ImageFileFormat::loadFrom (root.getChildFile ("images/control_panel.png"));
        // The on-screen panel is taken to be 0.4 times the background image's pixel size. A
        // background 1000 pixels wide gives pw 400, which becomes 800 at zoom 2.
        const int pw = juce::roundToInt (background.getWidth() * 0.4), ph = juce::roundToInt (background.getHeight() * 0.4);
        juce::Image out (juce::Image::ARGB, juce::roundToInt (pw * zoom), juce::roundToInt (ph * zoom), true);
        juce::Graphics g (out);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The background is scaled to fill the output before the zoom transform is added, so it is
        // not zoomed twice. Controls drawn after this use panel coordinates.
        g.drawImage (background, out.getBounds().toFloat());
        g.addTransform (juce::AffineTransform::scale (zoom));

        // These are the rectangles the two knob frames are drawn into within their frame boxes:
        // slightly smaller, shifted right and raised by 15.
        const juce::Rectangle<float> knob6 (5, -15, 128, 128), knob7 (3, -15, 125, 125);
        const Placed controls[] = {
            { "images/switch_power.png", 0.781775, 0.29717, 0.0455635, 0.216981, { 0, 0, 60, 80 }, 60, 80, 1.0f },
            { "images/knob_easy.png", 0.838129, 0.448113, 0.0719424, 0.448113, knob7, 133, 133, 0.55f },
            { "images/switch_vocal.png", 0.936451, 0.523585, 0.028777, 0.207547, { 0, 0, 33, 60 }, 33, 60, 1.0f },
            { "images/knob_main.png", 0.0719424, 0.38, 0.08753, 0.457547, knob6, 140, 140, 0.7f },
            { "images/knob_main.png", 0.184652, 0.38, 0.08753, 0.457547, knob6, 140, 140, 0.25f },
            { "images/knob_main.png", 0.297362, 0.38, 0.08753, 0.457547, knob6, 140, 140, 0.4f },
            { "images/knob_main.png", 0.410072, 0.38, 0.08753, 0.457547, knob6, 140, 140, 0.5f },
            { "images/knob_main.png", 0.521583, 0.38, 0.08753, 0.457547, knob6, 140, 140, 0.0f },
            { "images/knob_main.png", 0.641487, 0.38, 0.08753, 0.457547, knob6, 140, 140, 1.0f },
            { "images/switch_power.png", 0.718225, 0.273585, 0.0323741, 0.169811, { 0, 0, 60, 80 }, 60, 80, 0.0f },
            { "images/lamp_mode.png", 0.684652, 0.0849057, 0.0323741, 0.20283, { 0, 0, 65, 100 }, 65, 100, 1.0f },
            { "images/lamp_easy.png", 0.943645, 0.283019, 0.0371703, 0.141509, { 0, 0, 54, 54 }, 54, 54, 1.0f },
        };

        for (const auto& c : controls)
        {
            const auto strip = juce::ImageFileFormat::loadFrom (root.getChildFile (c.file));
            // A strip that is missing or unreadable leaves its control out.
            if (! strip.isValid())
                continue;
            const int frames = strip.getHeight() / c.frameH;
            // Picks the frame nearest to position. With 127 frames at 0.7, k is round(88.2), which
            // is 88; 0 picks the first frame and 1 the last.
            const int k = juce::roundToInt (c.position * (float) (frames - 1));

            // The bounds are snapped outward to whole pixels: floor for the left and top edges,
            // ceil for the right and bottom.
            const double x0 = std::floor (c.x * pw), y0 = std::floor (c.y * ph);
            const double x1 = std::ceil (c.w * pw + c.x * pw), y1 = std::ceil (c.h * ph + c.y * ph);
            const float W = (float) (x1 - x0), H = (float) (y1 - y0);
            const float fw = (float) c.frameW, fh = (float) c.frameH;
            // A uniform scale fits the frame box inside the bounds, centred on the spare axis. For
            // bounds 35 × 40 and a 140 × 140 frame, s is 0.25, ox is 0 and oy is 2.5.
            const float s = juce::jmin (W / fw, H / fh);
            const float ox = (W - fw * s) * 0.5f, oy = (H - fh * s) * 0.5f;
            const float sx = c.image.getWidth() / fw, sy = c.image.getHeight() / fh;
            // sx and sy shrink the fitted frame box to the image rectangle, and the translation
            // moves it to that rectangle's offset and to the control's corner. Only frame k is cut
            // from the strip and drawn.
            const auto t = juce::AffineTransform (s * sx, 0, s * c.image.getX() + ox * sx,
                                                  0, s * sy, s * c.image.getY() + oy * sy)
                               .translated ((float) x0, (float) y0);
            g.drawImageTransformed (strip.getClippedImage ({ 0, k * c.frameH, c.frameW, c.frameH }), t);

            // The knob's value text under it, as the knob's text box shows it.
            if (c.frameW >= 133)
            {
                g.setColour (juce::Colour (0xff81b1ff));
                g.setFont (art::font (false, 14.0f));
                g.drawText (juce::String (juce::roundToInt (c.position * 100.0f)) + " %",
                            juce::Rectangle<float> ((float) x0, (float) y1 - 20.0f, W, 20.0f), juce::Justification::centred);
            }
        }
        return out;
    }
}

namespace ContactSheet
{
    juce::Image make (const juce::File& root)
    {
        // The canvas is 3200 tall and is cropped at the end; anything placed below 3200 is lost.
        const int width = 1800, margin = 24;
        juce::Image sheet (juce::Image::ARGB, width, 3200, true);
        juce::Graphics g (sheet);
        g.fillAll (art::background);
        g.setColour (art::textLight);
        g.setFont (art::font (true, 26.0f));
        g.drawText ("OV Sorvane - embedded images and icons", margin, 14, width, 34, juce::Justification::centredLeft);

        g.setColour (art::textDim);
        g.setFont (art::font (false, 15.0f));
        g.drawText ("Knob panel as the program assembles it (background 10 with strips 3, 4, 6, 7, 12, 13), shown at 2x",
                    margin, 52, width, 20, juce::Justification::centredLeft);
        const auto preview = panelPreview (root, 2.0f);
        g.drawImageAt (preview, margin, 80);

        int x = margin, y = 80 + preview.getHeight() + 30, rowH = 0;
        // Returns a tile's top-left corner and moves the cursor 28 pixels right. A tile that would
        // cross the right margin starts a new row, placed 20 below the tallest tile of the row
        // before.
        auto place = [&] (int w, int h) -> juce::Point<int>
        {
            if (x + w > width - margin) { x = margin; y += rowH + 20; rowH = 0; }
            const juce::Point<int> p (x, y);
            x += w + 28;
            rowH = juce::jmax (rowH, h);
            return p;
        };

        for (const auto& e : pngs)
        {
            juce::MemoryBlock bytes;
            // If loading fails, bytes stay empty, the image is invalid and the entry is skipped.
            root.getChildFile (e.file).loadFileAsData (bytes);
            auto img = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
            if (! img.isValid())
                continue;

            const auto fs = frameSize (bytes, img);
            juce::String size = juce::String (img.getWidth()) + " x " + juce::String (img.getHeight());
            juce::Image shown = img;
            // An image counts as a strip only when a frame is as wide as the image and shorter
            // than it, that is, when its frames are stacked vertically.
            if (fs.y < img.getHeight() && fs.x == img.getWidth())
            {
                shown = stripPreview (img, fs.x, fs.y);
                size << ", " << (img.getHeight() / fs.y) << " frames of " << fs.x << " x " << fs.y;
            }

            // Large images are shown reduced, small bars enlarged so their gradient shows.
            float scale = 1.0f;
            // The tile is shrunk to fit within 1040 × 300, using the smaller ratio: a 1200 × 400
            // image becomes 900 × 300.
            if (shown.getWidth() > 1040) scale = 1040.0f / (float) shown.getWidth();
            if (shown.getHeight() > 300) scale = juce::jmin (scale, 300.0f / (float) shown.getHeight());
            // Small bars are tripled instead, overriding the shrink: the 100 × 14 level bar is
            // shown at 300 × 42.
            if (shown.getWidth() <= 100 && shown.getHeight() <= 100 && e.file.contains ("bar")) scale = 3.0f;
            const int w = juce::roundToInt (shown.getWidth() * scale), h = juce::roundToInt (shown.getHeight() * scale);

            // Each tile reserves at least 200 pixels of width so its caption fits, plus 40 pixels
            // of height below the image for the caption.
            const auto p = place (juce::jmax (w, 200), h + 40);
            g.setColour (art::panel);
            g.fillRect (p.x - 6, p.y - 6, w + 12, h + 12);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (shown, p.x, p.y, w, h, 0, 0, shown.getWidth(), shown.getHeight());
            tileCaption (g, { p.x, p.y + h + 8, juce::jmax (w, 200), 34 }, e, size);
        }

        // The icons start on a new row below the tallest PNG tile.
        x = margin; y += rowH + 30; rowH = 0;
        g.setColour (art::textLight);
        g.setFont (art::font (true, 20.0f));
        g.drawText ("SVG icons (black parts shown in the toolbar's idle and lit colours)", margin, y, width, 26, juce::Justification::centredLeft);
        y += 40;

        for (const auto& e : svgs)
        {
            const auto text = root.getChildFile (e.file).loadFileAsString();
            auto xml = juce::parseXML (text);
            // A missing or unparseable file gives no drawable. Its tile is still placed and shows
            // only the caption.
            std::unique_ptr<juce::Drawable> d (xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr);
            const auto p = place (150, 150);
            g.setColour (art::panel);
            g.fillRoundedRectangle ((float) p.x, (float) p.y, 150.0f, 108.0f, 8.0f);
            if (d != nullptr)
            {
                // Black becomes the idle colour first, and that colour then becomes the lit colour
                // for the second copy. The second replacement finds what the first one set, so
                // their order matters; parts already drawn in the idle colour turn lit too.
                d->replaceColour (juce::Colours::black, juce::Colour (0xff708499));
                d->drawWithin (g, juce::Rectangle<float> ((float) p.x + 8, (float) p.y + 10, 64, 64), juce::RectanglePlacement::centred, 1.0f);
                d->replaceColour (juce::Colour (0xff708499), juce::Colour (0xff6ab2f2));
                d->drawWithin (g, juce::Rectangle<float> ((float) p.x + 80, (float) p.y + 30, 56, 56), juce::RectanglePlacement::centred, 1.0f);
            }
            // The size line shows the SVG's viewBox, or "not SVG" when the XML did not parse.
            tileCaption (g, { p.x, p.y + 112, 150, 34 }, e, xml != nullptr ? xml->getStringAttribute ("viewBox") : "not SVG");
        }

        // The used height is the bottom of the last row plus margins, capped at the canvas height.
        // createCopy returns an image of its own rather than a view into the full 3200-pixel
        // sheet.
        const int usedHeight = y + rowH + margin + 30;
        return sheet.getClippedImage ({ 0, 0, width, juce::jmin (usedHeight, sheet.getHeight()) }).createCopy();
    }
}
