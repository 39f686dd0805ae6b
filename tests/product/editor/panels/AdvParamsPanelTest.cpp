// The knee strip: caption and slider geometry, backgrounds, and the sliders bound to the knee
// parameters in both directions.
#include "product/editor/knee/AdvParamsPanel.h"
#include "tests/product/editor/panels/PanelTestSupport.h"

namespace panel_test
{
namespace
{
class KneePanelTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        panel = std::make_unique<AdvParamsPanel>(*editor);
    }
    void closePanels() override { panel.reset(); }

    std::unique_ptr<AdvParamsPanel> panel;
};

TEST_F(KneePanelTest, CaptionAndSlidersAcrossTheStrip)
{
    EXPECT_EQ(panel->getCaptionWidth(), 60);
    EXPECT_TRUE(panel->isOpaque());

    struct Row
    {
        int width, height, captionWidth;
        juce::Rectangle<float> caption;
        juce::Rectangle<int> sliders[3];
    };
    const Row rows[] = {
        // The main panel's strip.
        { 1000, 36, 100, { 17.5f, 9.75f, 65.0f, 17.5f }, { { 100, 6, 140, 24 }, { 260, 6, 140, 24 }, { 420, 6, 140, 24 } } },
        // Room for two sliders and part of the third.
        { 400, 36, 100, { 17.5f, 9.75f, 65.0f, 17.5f }, { { 100, 6, 140, 24 }, { 260, 6, 140, 24 }, { 400, 6, 0, 24 } } },
        { 330, 36, 100, { 17.5f, 9.75f, 65.0f, 17.5f }, { { 100, 6, 140, 24 }, { 260, 6, 70, 24 }, { 330, 6, 0, 24 } } },
        // Narrower than the caption zone: the zone is the panel, the sliders have no width.
        { 80, 36, 80, { 17.5f, 9.75f, 45.0f, 17.5f }, { { 80, 6, 0, 24 }, { 80, 6, 0, 24 }, { 80, 6, 0, 24 } } },
    };
    for (const auto& row : rows)
    {
        panel->setSize(row.width, row.height);
        EXPECT_EQ(panel->getCaptionWidth(), row.captionWidth) << row.width;
        EXPECT_EQ(AdvParamsPanel::captionBox(row.width, row.height, panel->getCaptionWidth()), row.caption) << row.width;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(panel->getSlider(i).getBounds(), row.sliders[i]) << row.width << " slider " << i;
    }
}

TEST_F(KneePanelTest, PanelAndSlidersPaintTheirOwnBackgrounds)
{
    panel->setSize(1000, 36);
    const auto image = snapshot(*panel);
    EXPECT_EQ(image.getPixelAt(600, 20).getARGB(), 0xff17212bu);  // right of the sliders
    // The top line: 0x40747175 over the panel colour.
    EXPECT_TRUE(near(image.getPixelAt(600, 0), juce::Colour(0xff17212b).overlaidWith(juce::Colour(0x40747175))));
    // Each slider's own background shows in its corner, under the edge of the rounded body.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(panel->getSlider(i).getBackground(), juce::Colour(0xff141009));
        EXPECT_TRUE(panel->getSlider(i).isOpaque());
        const auto b = panel->getSlider(i).getBounds();
        EXPECT_TRUE(near(image.getPixelAt(b.getX(), b.getY()), juce::Colour(0xff141009), 10)) << i;
    }
    // The caption is drawn in the dimmed text colour inside its box.
    bool captionInk = false;
    for (int y = 10; y < 27 && ! captionInk; ++y)
        for (int x = 18; x < 82 && ! captionInk; ++x)
            captionInk = image.getPixelAt(x, y).getBrightness() > 0.3f;
    EXPECT_TRUE(captionInk);
}

TEST_F(KneePanelTest, SlidersFollowTheKneeParametersBothWays)
{
    struct Row { const char* id; const char* caption; const char* tooltip; float value; const char* text; };
    const Row rows[] = {
        { "knee_depth", "Depth", "Knee Depth", 33.0f, "33" },
        { "knee_slope", "Slope", "Knee Slope", 75.0f, "75" },
        { "knee_range", "Range", "Knee Range", 60.0f, "+60 dB" },
    };
    for (int i = 0; i < 3; ++i)
    {
        const auto& row = rows[i];
        auto& slider = panel->getSlider(i);
        EXPECT_EQ(slider.captionLabel.getText(), row.caption);
        EXPECT_EQ(slider.getTooltip(), row.tooltip);

        // Moving the slider to its range's middle writes the parameter ...
        const double middle = slider.slider.proportionOfLengthToValue(0.5);
        slider.slider.setValue(middle, juce::sendNotificationSync);
        EXPECT_NEAR(plain(row.id), (float) middle, 1.0e-3f) << row.id;

        // ... and the parameter moves the slider, whose value text follows its mode.
        setPlain(row.id, row.value);
        EXPECT_NEAR(slider.slider.getValue(), row.value, 1.0e-3) << row.id;
        EXPECT_EQ(slider.formatValueText(slider.slider), row.text) << row.id;
    }
}

TEST_F(KneePanelTest, WithoutTheProductsProcessorTheSlidersAreBoundToNothing)
{
    struct OtherProcessor : cmn::PluginProcessor
    {
        OtherProcessor() : cmn::PluginProcessor([](ParameterLayout&) {}) {}
        void handlePrepareToPlay(double, int) override {}
        void handleReleaseResources() override {}
        void handleProcessBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        juce::String getManualUrl() const override { return {}; }
        int getLogoResourceId() const override { return 1; }
        juce::String getPresetFileExtension() const override { return ".test_preset"; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        void installFactoryPresets(const juce::File&) override {}
    } other;
    {
        PanelEditor otherEditor(other);
        AdvParamsPanel bare(otherEditor);
        EXPECT_EQ(bare.getProcessor(), nullptr);
        bare.setSize(1000, 36);
        EXPECT_EQ(bare.getSlider(2).getBounds(), juce::Rectangle<int>(420, 6, 140, 24));
        bare.getSlider(0).slider.setValue(bare.getSlider(0).slider.getMaximum(), juce::sendNotificationSync);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}
} // namespace
} // namespace panel_test
