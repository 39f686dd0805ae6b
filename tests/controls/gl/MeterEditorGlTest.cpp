#include "controls/meter/MeterEditor.h"
#include "resources/ControlImages.h"
#include "tests/controls/gl/ControlsGlFixture.h"
#include "tests/controls/meter/FakeMeterSource.h"

using namespace controls_test;
using meter_test::FakeMeterSource;

namespace meter_editor_gl_test
{
class MeterEditorOnGl : public ControlsGlFixture
{
protected:
    // The texture record of a bar as the render thread sees it.
    std::pair<int, juce::Rectangle<int>> textureOf (mtr::MeterEditor::LevelBar& bar, gputest::LoggingComponent& probe)
    {
        std::pair<int, juce::Rectangle<int>> seen { -2, {} };
        runInFrame (probe, [&] (juce::NanoVGGraphicsContext&, NVGcontext*)
        {
            if (bar.barTexture != nullptr)
                seen = { bar.barTexture->nvgImage, bar.barTexture->scaledBounds };
        });
        return seen;
    }
};

const juce::Colour base (0xff2d2d2d);
} // namespace meter_editor_gl_test
using namespace meter_editor_gl_test;

TEST_F (MeterEditorOnGl, LevelBarsDrawBandsAndTheOverIndicatorAtTheWarningLevel)
{
    openWindow (200, 170);
    FakeMeterSource source (2);
    source.set (0, -36.0f, -30.0f, -18.0f, -2.0f);  // over at exactly -2 dB
    source.set (1, -36.0f, -30.0f, -18.0f, -2.01f); // just below: no over
    mtr::MeterEditor editor (*manager, &source);
    editor.updateTimer->stopTimer();
    editor.backgroundColour = base;
    editor.setOpaque (true);
    editor.margins = { 3, 3, 0, 0 };
    editor.setBounds (10, 10, 40, 146); // bars 144 high: 2 pixels per dB
    top->addAndMakeVisible (editor);
    editor.update();
    editor.update();
    ASSERT_EQ (editor.bars.size(), 2);

    const auto r0 = editor.bars[0]->getBounds() + editor.getPosition();
    const auto r1 = editor.bars[1]->getBounds() + editor.getPosition();
    ASSERT_EQ (r0.getHeight(), 146);
    const auto yOf = [&] (float db) { return r0.getY() + juce::roundToInt (-db * 146.0f / 72.0f); };

    const auto image = grabWhen ([&] (const juce::Image& i)
    {
        return argb (i, { r0.getCentreX(), r0.getY() + 1 }) == 0xffff0000u;
    });
    keepScreenshot (image, "meter_editor");

    EXPECT_EQ (argb (image, { r0.getCentreX(), r0.getY() + 1 }), 0xffff0000u) << "over at -2.00 dB";
    EXPECT_EQ (argb (image, { r1.getCentreX(), r1.getY() + 1 }), base.brighter (0.075f).getARGB()) << "none at -2.01 dB";

    // Between the peak hold marker and the peak only the bar's base shows.
    EXPECT_EQ (argb (image, { r0.getCentreX(), yOf (-10.0f) }), base.brighter (0.075f).getARGB());

    // Below the loudness the texture shows at full strength, in the colour of its row.
    const auto gradient = juce::ImageCache::getFromMemory (cmn::images::meterLevelBar().data, cmn::images::meterLevelBar().size);
    const auto row = yOf (-50.0f);
    const auto expected = gradient.getPixelAt (0, (row - r0.getY()) * gradient.getHeight() / r0.getHeight());
    EXPECT_LE (colourDistance (image.getPixelAt (r0.getX() + 2, row), expected), 20)
        << image.getPixelAt (r0.getX() + 2, row).toDisplayString (true) << " vs " << expected.toDisplayString (true);

    // Between loudness and peak the texture is laid at half strength over the base.
    const auto half = image.getPixelAt (r0.getX() + 2, yOf (-27.0f));
    const auto full = gradient.getPixelAt (0, (yOf (-27.0f) - r0.getY()) * gradient.getHeight() / r0.getHeight());
    EXPECT_LE (colourDistance (half, base.brighter (0.075f).interpolatedWith (full, 0.5f)), 20) << half.toDisplayString (true);

    // The peak hold marker: three rows of texture at full strength.
    EXPECT_GT (colourDistance (image.getPixelAt (r0.getCentreX(), yOf (-2.0f) + 1), base), 60);
}

TEST_F (MeterEditorOnGl, GainReductionHangsFromTheTopAndTexturesFollowTheSizeOnly)
{
    openWindow (200, 170);
    addChild ("probe", { 0, 0, 1, 1 });
    FakeMeterSource source (1, true);
    source.set (0, 0.0f, 0.0f, -18.0f, -36.0f);
    mtr::MeterEditor editor (*manager, &source);
    editor.updateTimer->stopTimer();
    editor.setBounds (20, 10, 16, 144);
    top->addAndMakeVisible (editor);
    editor.update();
    editor.update();
    auto& bar = *editor.bars[0];
    const auto r = bar.getBounds() + editor.getPosition();

    const auto image = grabWhen ([&] (const juce::Image& i)
    {
        return i.getPixelAt (r.getX() + 2, r.getY() + 10).getRed() > 200;
    });
    const auto reduction = image.getPixelAt (r.getX() + 2, r.getY() + 10);
    EXPECT_GT (reduction.getRed(), 200);
    EXPECT_LT (reduction.getGreen(), 120) << "red from the top down to the reduction";
    EXPECT_EQ (argb (image, { r.getCentreX(), r.getY() + 50 }), juce::Colours::black.brighter (0.075f).getARGB())
        << "the base below it";
    EXPECT_GT (image.getPixelAt (r.getX() + 2, r.getY() + 70).getRed(), 200) << "the hold marker ends at -36 dB";

    auto& probe = *children.front();
    const auto first = textureOf (bar, probe);
    ASSERT_GT (first.first, 0);
    EXPECT_EQ (first.second, juce::Rectangle<int> (0, 0, 16, 144));
    ASSERT_TRUE (waitForRenders ("probe", 3));
    EXPECT_EQ (textureOf (bar, probe), first) << "same size: the texture is reused";

    editor.setSize (20, 100);
    ASSERT_TRUE (waitForRenders ("probe", 3));
    const auto resized = textureOf (bar, probe);
    EXPECT_NE (resized.first, first.first) << "a new size makes a new texture";
    EXPECT_EQ (resized.second, juce::Rectangle<int> (0, 0, 20, 100));
}

TEST_F (MeterEditorOnGl, UploadingATextureLeavesItsSourcePictureAlone)
{
    // Drawn at the source's own size and at another: the upload swaps the red and blue bytes of
    // its copy, and the source (shared, as the image cache shares the meters' gradients) must
    // keep its own colours either way.
    openWindow (200, 170);
    auto& probe = addChild ("probe", { 0, 0, 8, 8 });
    ASSERT_TRUE (waitForRenders ("probe", 2));

    const juce::Colour colour (0xff2050e0);
    juce::Image source (juce::Image::ARGB, 8, 8, true);
    source.clear (source.getBounds(), colour);
    const auto shared = source;   // a second holder, as the cache is

    for (const auto size : { juce::Rectangle<float> (0.0f, 0.0f, 8.0f, 8.0f), juce::Rectangle<float> (0.0f, 0.0f, 6.0f, 5.0f) })
    {
        int uploaded = -1;
        runInFrame (probe, [&] (juce::NanoVGGraphicsContext&, NVGcontext* ctx)
        {
            auto texture = createCachedTexture (manager.get(), source);
            if (texture == nullptr)
                return;
            drawCachedTexture (*texture, ctx, size, 1.0f);
            uploaded = texture->nvgImage;
            releaseCachedTexture (*texture, ctx);
        });

        EXPECT_GT (uploaded, 0) << size.toString();
        EXPECT_EQ (shared.getPixelAt (3, 3).getARGB(), colour.getARGB()) << size.toString();
    }
}
