/*
 * Checks on the GL window that a horizontal level fader with two channel bars draws each bar's
 * level, its clip lamp and its unlit part the way the test expects. The bars are moved by hand:
 * one measured block is pushed through a level measurer and the stopped update timer is called
 * once, so the drawn state is known before the screen is read. A screen grab is taken once two
 * marker pixels show that state, then compared point by point with the bar colour, the fader
 * gradient image and the colours painted over the GPU frame.
 */
#include "controls/level/LevelFader.h"
#include "resources/ControlImages.h"
#include "tests/controls/gl/ControlsGlFixture.h"

using namespace controls_test;

namespace level_fader_gl_test
{
class LevelFaderOnGl : public ControlsGlFixture
{
};
} // namespace level_fader_gl_test
using namespace level_fader_gl_test;

TEST_F (LevelFaderOnGl, BarsShowTheirLevelsOverTheBarColourWithTheClipLamp)
{
    openWindow (320, 60);
    cmn::HorzLevelFader fader (*manager, top.get(), "INP", juce::Colour (0xff3e82a6));
    fader.barColour = juce::Colour (0xff2c353e);
    fader.setBounds (0, 15, 320, 30);
    top->addAndMakeVisible (fader);
    fader.slider->setValue (0.0, juce::dontSendNotification);

    cmn::LevelMeasurer::Ptr measurer = new cmn::LevelMeasurer();
    fader.setLevelMeasurer (measurer);
    // With the timer stopped, the bars change only through the single timerCallback below, so
    // nothing moves between the grab and the checks.
    fader.updateTimer->stopTimer(); // the test moves the bars itself

    juce::AudioBuffer<float> block (2, 32);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, 32); // 0 dBFS
    juce::FloatVectorOperations::fill (block.getWritePointer (1), 2.0f, 32); // +6 dBFS: clips
    measurer->process (block, 32);
    fader.updateTimer->timerCallback();
    ASSERT_EQ (fader.bars.size(), 2);

    // The bars' bounds are relative to the fader, and adding the fader's position moves them into
    // its parent's coordinates, which all the points below use.
    const auto r0 = fader.bars[0]->getBounds() + fader.getPosition();
    const auto r1 = fader.bars[1]->getBounds() + fader.getPosition();
    // The lit length expected for the 0 dBFS channel is a fixed fraction of the bar's width, less
    // one pixel. unlit0 lies three pixels past it, clear of the edge.
    const auto lit0 = juce::roundToInt (std::exp (-0.3f) * (float) r0.getWidth() - 1.0f);
    const juce::Point<int> unlit0 (r0.getX() + lit0 + 3, r0.getCentreY());
    const juce::Point<int> lamp0 (r0.getRight() - 3, r0.getCentreY());
    const juce::Point<int> lamp1 (r1.getRight() - 3, r1.getCentreY());
    const juce::Point<int> lit (r0.getX() + lit0 / 2, r0.getCentreY());

    // The grab is repeated until the second channel's lamp and the first channel's unlit part both
    // show, so the checks read a frame that already holds the measured block.
    const auto image = grabWhen ([&] (const juce::Image& i)
    {
        return argb (i, lamp1) == 0xffff0000u && argb (i, unlit0) == 0xff2c353eu;
    });

    keepScreenshot (image, "level_fader");
    EXPECT_EQ (argb (image, lamp1), 0xffff0000u) << "clip lamp of the channel above +5.6 dB";
    EXPECT_EQ (argb (image, lamp0), 0xff2c353eu) << "no clip lamp at 0 dBFS";
    EXPECT_EQ (argb (image, unlit0), 0xff2c353eu) << "unlit part in the bar colour";

    // The lit part shows the gradient laid over the whole bar: its colour at a point is the
    // gradient's colour there.
    const auto gradient = juce::ImageCache::getFromMemory (cmn::images::faderLevelBar().data, cmn::images::faderLevelBar().size);
    // The offset of lit.x inside the bar is scaled to the gradient image's width with integer
    // division, and the pixel is read from the middle row.
    const auto expected = gradient.getPixelAt ((lit.x - r0.getX()) * gradient.getWidth() / r0.getWidth(), gradient.getHeight() / 2);
    EXPECT_LE (colourDistance (image.getPixelAt (lit.x, lit.y), expected), 16)
        << image.getPixelAt (lit.x, lit.y).toDisplayString (true) << " vs " << expected.toDisplayString (true);
    const auto justBelowEnd = image.getPixelAt (r0.getX() + lit0 - 3, r0.getCentreY());
    // A point three pixels inside the lit end must be well away from the bar colour, so the lit
    // part reaches its level.
    EXPECT_GT (colourDistance (justBelowEnd, juce::Colour (0xff2c353e)), 40) << "lit up to its level";

    // Painted over the GPU frame: the background, the thumb's light centre line at value 0 and
    // the bars' dark top edge.
    EXPECT_EQ (argb (image, { 1, 16 }), cmn::PluginLookAndFeel::getInstance()->editorColour.getARGB());
    // This is in the same coordinates as the grab: the fader's origin, plus the slider's offset
    // inside it, plus where value 0 falls on the slider.
    const auto thumbX = fader.getX() + fader.slider->getX() + (int) fader.slider->getPositionOfValue (0.0);
    EXPECT_GT (image.getPixelAt (thumbX, fader.getY() + 15).getBrightness(), 0.6f);
    EXPECT_EQ (argb (image, { lit.x, r0.getY() }), juce::Colour (0xff2c353e).darker (0.5f).getARGB());
}
