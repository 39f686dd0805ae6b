// Draws the program's PNG artwork into resources/images and, optionally, a contact sheet of
// every image and icon.
//
//   sorvane_assetgen <resources folder> [contact sheet .png] [Roboto font folder]
//
// The images are committed; run this after changing the drawing code and commit the results.

#include "Canvas.h"
#include "ContactSheet.h"
#include "ControlArtwork.h"
#include "PanelArtwork.h"
#include "PngWriter.h"

namespace
{
    using Format = PngWriter::Format;

    // Writes a strip as RGBA with its frame size as two keywords, frame_w= and frame_h=, that
    // carry empty values. The contact sheet looks for keywords of that form to cut a strip into
    // frames; a strip written without them is shown there as one whole image.
    bool writeStrip (const juce::File& f, const juce::Image& img, int frameW, int frameH)
    {
        return PngWriter::write (f, img, Format::rgba,
                                 { { "frame_w=" + juce::String (frameW), {} },
                                   { "frame_h=" + juce::String (frameH), {} } });
    }

    // Needs the resources folder as args[0]. Returns 2 on a usage error, 1 if any write failed and
    // 0 otherwise. Because results are combined with &= rather than returned early, every image is
    // still attempted after one fails.
    int run (const juce::StringArray& args)
    {
        if (args.size() < 1)
        {
            std::fprintf (stderr, "usage: sorvane_assetgen <resources folder> [contact sheet .png] [font folder]\n");
            return 2;
        }
        const juce::File root = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
        // This must come before the first art::font call. That call loads both faces once into
        // statics, so a folder set afterwards would be ignored.
        if (args.size() > 2)
            art::setFontFolder (juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));

        const auto dir = root.getChildFile ("images");
        // If the folder cannot be made, the writes below fail and ok turns false.
        dir.createDirectory();
        bool ok = true;

        // The frame size passed to writeStrip must match the size each strip function draws one
        // frame at. The contact sheet slices a strip by these numbers, and a mismatch cuts frames
        // in the wrong places.
        ok &= writeStrip (dir.getChildFile ("knob_main.png"), ControlArtwork::knobStrip (140, 127, art::accent), 140, 140);
        ok &= writeStrip (dir.getChildFile ("knob_easy.png"), ControlArtwork::knobStrip (133, 127, art::amber), 133, 133);
        ok &= writeStrip (dir.getChildFile ("switch_power.png"), ControlArtwork::buttonStrip (60, 80, art::accent), 60, 80);
        ok &= writeStrip (dir.getChildFile ("switch_vocal.png"), ControlArtwork::slideSwitchStrip (33, 60, art::amber), 33, 60);
        ok &= writeStrip (dir.getChildFile ("lamp_easy.png"), ControlArtwork::lampStrip (54, art::amber), 54, 54);
        ok &= writeStrip (dir.getChildFile ("lamp_mode.png"), ControlArtwork::modeLampStrip (65, 100, art::accent, art::amber), 65, 100);

        // The switch is drawn once and written in two formats, so both files hold the same
        // picture.
        const auto bypass = ControlArtwork::bypassSwitch (134, 128);
        ok &= PngWriter::write (dir.getChildFile ("bypass_switch.png"), bypass, Format::rgba);
        ok &= PngWriter::write (dir.getChildFile ("bypass_switch_palette.png"), bypass, Format::palette);

        ok &= PngWriter::write (dir.getChildFile ("logo.png"), PanelArtwork::logo (256), Format::rgba);
        ok &= PngWriter::write (dir.getChildFile ("control_panel.png"), PanelArtwork::controlPanel(), Format::rgba);
        ok &= PngWriter::write (dir.getChildFile ("control_panel_compact.png"), PanelArtwork::compactPanel(), Format::rgba);

        // The bars are written as RGB, with no alpha channel.
        ok &= PngWriter::write (dir.getChildFile ("bar_horizontal.png"), BarArtwork::horizontalLevelBar (100, 14), Format::rgb);
        ok &= PngWriter::write (dir.getChildFile ("bar_vertical.png"), BarArtwork::verticalLevelBar (14, 100), Format::rgb);
        ok &= PngWriter::write (dir.getChildFile ("fader_level_bar.png"), BarArtwork::horizontalLevelBar (540, 14), Format::rgb);
        ok &= PngWriter::write (dir.getChildFile ("meter_level_bar.png"), BarArtwork::verticalLevelBar (14, 540), Format::rgb);
        ok &= PngWriter::write (dir.getChildFile ("meter_gain_reduction_bar.png"), BarArtwork::gainReductionBar (14, 100), Format::rgb);
        ok &= PngWriter::write (dir.getChildFile ("fader_thumb.png"), ControlArtwork::faderThumb (63, 74), Format::rgba);

        // The sheet comes last because ContactSheet::make reads every image back from the
        // resources folder just written.
        if (args.size() > 1)
        {
            const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
            out.getParentDirectory().createDirectory();
            ok &= PngWriter::write (out, ContactSheet::make (root), Format::rgb);
        }

        if (! ok)
            std::fprintf (stderr, "sorvane_assetgen: writing an image failed\n");
        return ok ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    // Keeps JUCE's GUI side initialised for the whole run, because the drawing, font loading and
    // image code below use it.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    return run (args);
}
