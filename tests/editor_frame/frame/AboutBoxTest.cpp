/*
 * Checks the about box that a frame editor opens: its layout at a given size, its drawn
 * background, the cached resampled logo, the version text for each plug-in wrapper and the link to
 * the maker's page. Each test builds an editor off the desktop, then sizes a box and paints it
 * into an offscreen image before it reads the box's computed areas, so layout and drawing are
 * checked together.
 */
#include "tests/editor_frame/frame/FrameTestSupport.h"

#include "editor_frame/about/PluginAboutBox.h"
#include "editor_frame/images/ImageResources.h"

namespace frametest
{
namespace
{

using Rect = juce::Rectangle<int>;

class AboutBox : public FrameFixture
{
protected:
    // Paints into a cleared ARGB image of the box's size and keeps a copy in lastImage for pixel
    // checks. Each side is at least 1 because a juce::Image cannot be made with a zero side.
    void paintBox(cmn::PluginAboutBox& box)
    {
        juce::Image image(juce::Image::ARGB, juce::jmax(1, box.getWidth()), juce::jmax(1, box.getHeight()), true);
        juce::Graphics g(image);
        box.paint(g);
        lastImage = image;
    }

    juce::Image lastImage;
};

// A frame editor whose logo resource does not exist.
class NoLogoEditor : public FrameEditor
{
public:
    using FrameEditor::FrameEditor;
    int getLogoResourceId() override { return 424242; }
};

TEST_F(AboutBox, GeometryOf400By400WithLogo)
{
    makeEditor(false);
    cmn::PluginAboutBox box(*editor);
    box.setSize(400, 400);
    paintBox(box);
    // At 400 x 400 the 120-pixel logo is centred, (400 - 120) / 2 = 140, inside a 20-pixel margin.
    // The 360-wide text rows stack downward: 150 = logo bottom 140 + 10, then 220 = 150 + 70, and
    // the notice starts 20 below the version's bottom, 251 + 20 = 271.
    EXPECT_EQ(box.logoArea, Rect(140, 20, 120, 120));
    EXPECT_EQ(box.nameLine.area, Rect(20, 150, 360, 70));
    EXPECT_FLOAT_EQ(box.nameLine.fontHeight, 24.5f);
    EXPECT_EQ(box.versionLine.area, Rect(20, 220, 360, 31));
    EXPECT_FLOAT_EQ(box.versionLine.fontHeight, 18.375f);
    EXPECT_EQ(box.noticeLine.area, Rect(20, 271, 360, 24));
    EXPECT_FLOAT_EQ(box.noticeLine.fontHeight, 18.0f);
    EXPECT_EQ(box.getMakerLink().getBounds(), Rect(20, 340, 360, 30));
    EXPECT_TRUE(box.isOpaque());
    // The pixel near the corner has the same colour the editor paints below its top band.
    EXPECT_EQ(lastImage.getPixelAt(2, 2).getARGB(), 0xff0e1621u);

    // The tests' processor is made outside any plug-in wrapper, and the version line says so.
    ASSERT_EQ(processor->wrapperType, juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ(box.getVersionText(), "ver. 2.3.0(Undefined)");
    EXPECT_EQ(box.getMakerLink().getButtonText(), "Other software from Orvalis");
    EXPECT_EQ(box.getMakerLink().findColour(juce::HyperlinkButton::textColourId).getARGB(), 0xff4b7facu);
    EXPECT_TRUE(box.getMakerLink().getTooltip().isEmpty());
}

TEST_F(AboutBox, LogoIsResampledOnceAndKept)
{
    makeEditor(false);
    cmn::PluginAboutBox box(*editor);
    box.setSize(400, 400);
    paintBox(box);
    const auto first = box.getDrawnLogo();
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.getWidth(), 120);
    paintBox(box);
    // The second paint must hand back the same logo image, so the logo is resampled only once for
    // each box.
    EXPECT_TRUE(box.getDrawnLogo() == first);

    // Made by the project's own resampler from the logo picture.
    const auto expected = resizeImage(cmn::loadImageResource(editor->getLogoResourceId()), 120, 120);
    ASSERT_TRUE(expected.isValid());
    // Every pixel must match the project's resampler output exactly, not just approximately.
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            differing += first.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(AboutBox, ShortBoxAndMissingLogo)
{
    makeEditor(false);
    {
        // The inner scope destroys this box before the editor without a logo is built.
        cmn::PluginAboutBox box(*editor);
        box.setSize(400, 100);
        paintBox(box);
        // In a box only 100 high the logo rises to y = -10, and the name row's height becomes 0
        // rather than negative.
        EXPECT_EQ(box.logoArea, Rect(140, -10, 120, 120));
        EXPECT_EQ(box.nameLine.area.getHeight(), 0);
    }

    // Resource 424242 loads no picture, so the box leaves the logo area empty and every text row
    // moves up by 130 (150 to 20, 220 to 90, 271 to 141).
    NoLogoEditor noLogo(*processor);
    cmn::PluginAboutBox box(noLogo);
    box.setSize(400, 400);
    paintBox(box);
    EXPECT_TRUE(box.logoArea.isEmpty());
    EXPECT_EQ(box.nameLine.area, Rect(20, 20, 360, 70));
    EXPECT_EQ(box.versionLine.area, Rect(20, 90, 360, 31));
    EXPECT_EQ(box.noticeLine.area, Rect(20, 141, 360, 24));
}

TEST_F(AboutBox, StandaloneVersionLineHasNoSuffix)
{
    using Box = cmn::PluginAboutBox;
    // Only the standalone wrapper gets no suffix; other wrappers add their type name in brackets.
    EXPECT_EQ(Box::versionTextFor(juce::AudioProcessor::wrapperType_Standalone), "ver. 2.3.0");
    EXPECT_EQ(Box::versionTextFor(juce::AudioProcessor::wrapperType_VST3), "ver. 2.3.0(VST3)");
}

TEST_F(AboutBox, MakerLinkOpensThroughTheLauncher)
{
    makeEditor(false);
    cmn::PluginAboutBox box(*editor);
    // While the launcher lives it records each target instead of opening it. The click arrives
    // through the message queue, so the messages are drained before the check.
    RecordingLauncher launcher;
    auto& opened = launcher.opened;
    box.getMakerLink().triggerClick();
    drainMessages();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith("https://"));
}

} // namespace
} // namespace frametest
