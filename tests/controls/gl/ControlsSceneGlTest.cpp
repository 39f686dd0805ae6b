/*
 * Places the editor's faders, knobs, switch, mode lamp and meters on a real OpenGL window and
 * checks that what reaches the screen matches a software snapshot of the same scene. The scene
 * stops the meters' and faders' own timers and feeds them fixed levels, so the picture holds still
 * while the screen is grabbed. Each check waits through grabWhen until the knob and switch areas
 * match within a mean channel difference of 6. Then the parameters change and the test waits
 * again, and the final state is kept as a screenshot.
 */
#include "controls/knob/ParamRotaryKnob.h"
#include "controls/level/LevelFader.h"
#include "controls/meter/MeterEditor.h"
#include "controls/strip/ParamControlStatic.h"
#include "controls/switch/ParamSwitch.h"
#include "tests/controls/gl/ControlsGlFixture.h"
#include "tests/controls/meter/FakeMeterSource.h"
#include "tests/controls/param/ParamTestProcessor.h"

using namespace controls_test;

namespace controls_scene_gl_test
{
// The controls of the editor together on one panel, as the knob panel, the side chain and the
// status bar show them.
struct Scene : juce::Component
{
    // Members are built in declaration order, so the processor and the fake sources exist before
    // the knobs, switch and meters that are given them.
    explicit Scene (juce::Render3DManager& manager)
        : input (manager, this, "INP", juce::Colour (0xff3e82a6)),
          output (manager, this, "OUT", juce::Colour (0xffffcc02)),
          threshold (processor, processor.param ("gain"), new cmn::ControlImageStrip (6, {}, { 5, -15, 128, 128 })),
          sensitivity (processor, processor.param ("ratio"), new cmn::ControlImageStrip (7, {}, { 3, -15, 125, 125 })),
          power (processor, processor.param ("power"), new cmn::ControlImageStrip (4, {}, { 0, 0, 60, 80 })),
          modeLamp (processor, new cmn::ControlImageStrip (12, {}, { 0, 0, 65, 100 })),
          levels (manager, &levelSource),
          reduction (manager, &reductionSource)
    {
        setOpaque (true);
        for (auto* fader : { &input, &output })
        {
            fader->barColour = juce::Colour (0xff2c353e);
            addAndMakeVisible (*fader);
        }
        for (auto* knob : { &threshold, &sensitivity })
        {
            knob->textColour = juce::Colour (0xff81b1ff);
            knob->textHeight = 14.0f;
            // Called after the text settings change, so the slider is refreshed with them.
            knob->slider->lookAndFeelChanged();
            addAndMakeVisible (*knob);
        }
        addAndMakeVisible (power);
        addAndMakeVisible (modeLamp);
        modeLamp.setFrame (1);

        for (auto* meter : { &levels, &reduction })
        {
            // With their timers stopped, the meters change only through the explicit update calls
            // below, so the picture holds still between grabs.
            meter->updateTimer->stopTimer();
            meter->backgroundColour = juce::Colour (0xff2d2d2d);
            meter->setOpaque (true);
            meter->margins = { 3, 3, 0, 0 };
            addAndMakeVisible (*meter);
        }
        levelSource.set (0, -24.0f, -20.0f, -12.0f, -2.0f);
        levelSource.set (1, -30.0f, -26.0f, -16.0f, -9.0f);
        reductionSource.set (0, 0.0f, 0.0f, -6.0f, -9.0f);
        for (int i = 0; i < 2; ++i)
        {
            levels.update();
            reduction.update();
        }

        threshold.setBounds (10, 50, 80, 100);
        sensitivity.setBounds (100, 50, 76, 100);
        power.setBounds (190, 60, 45, 60);
        modeLamp.setBounds (250, 60, 39, 60);
        levels.setBounds (310, 50, 30, 110);
        reduction.setBounds (345, 50, 16, 110);
        input.setBounds (10, 170, 175, 24);
        output.setBounds (190, 170, 175, 24);
    }

    void paint (juce::Graphics& g) override { g.fillAll (cmn::PluginLookAndFeel::getInstance()->panelColour); }

    // Drives both faders' bars with a block of the given peaks and stops their timers.
    void measure (float inputPeak, float outputPeak)
    {
        // For each fader: attaches its measurer and stops the poll that attaching started. It then
        // processes one 16-sample block with the peak at sample 3 of channel 0 and half the peak
        // at sample 5 of channel 1, and runs one poll step by hand, so the bars hold that level.
        for (auto [fader, peak, measurer] : { std::tuple { &input, inputPeak, &inputMeasurer }, std::tuple { &output, outputPeak, &outputMeasurer } })
        {
            fader->setLevelMeasurer (*measurer);
            fader->updateTimer->stopTimer();
            juce::AudioBuffer<float> block (2, 16);
            block.clear();
            block.getWritePointer (0)[3] = peak;
            block.getWritePointer (1)[5] = peak * 0.5f;
            (*measurer)->process (block, 16);
            fader->updateTimer->timerCallback();
        }
    }

    param_test::ParamTestProcessor processor;
    cmn::LevelMeasurer::Ptr inputMeasurer = new cmn::LevelMeasurer(), outputMeasurer = new cmn::LevelMeasurer();
    meter_test::FakeMeterSource levelSource { 2 }, reductionSource { 1, true };
    cmn::HorzLevelFader input, output;
    cmn::ParamRotaryKnob threshold, sensitivity;
    cmn::ParamSwitch power;
    cmn::ParamControlStatic modeLamp;
    mtr::MeterEditor levels, reduction;
};

// Mean difference per channel between the screen and the software painting of an area.
double meanDifference (const juce::Image& screen, const juce::Image& painted, juce::Rectangle<int> area)
{
    // Sums the absolute red, green and blue differences over the area and divides by three times
    // its pixel count. One pixel 30 off in red alone, in a 10 by 10 area, gives 30 / 300 = 0.1.
    double sum = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = screen.getPixelAt (x, y), b = painted.getPixelAt (x, y);
            sum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        }
    return sum / (3.0 * area.getWidth() * area.getHeight());
}

class ControlsSceneOnGl : public ControlsGlFixture
{
};
} // namespace controls_scene_gl_test
using namespace controls_scene_gl_test;

TEST_F (ControlsSceneOnGl, KnobsSwitchesFadersAndMetersOnTheScreen)
{
    openWindow (372, 204);
    Scene scene (*manager);
    scene.setBounds (0, 0, 372, 204);
    top->addAndMakeVisible (scene);
    // Sets power on and gain at its bottom. The output peak of 2.0 is +6.02 dBFS, above the level
    // at which the fader's clip lamp lights.
    scene.processor.param ("power").setValueNotifyingHost (1.0f);
    scene.processor.param ("gain").setValueNotifyingHost (0.0f);
    scene.measure (1.0f, 2.0f);

    // The knob's frame area (above its value text) on the screen is what painting gives.
    const auto knobArea = scene.threshold.getBounds().withHeight (60);
    const auto switchArea = scene.power.getBounds();
    // Takes a fresh software snapshot on every call, so after a parameter change the screen is
    // compared with the new painting.
    const auto matches = [&] (const juce::Image& screen, juce::Rectangle<int> area)
    {
        return meanDifference (screen, scene.createComponentSnapshot (scene.getLocalBounds()), area) < 6.0;
    };

    // Also waits for the level meter's over indicator, a pure red pixel just inside its top-left
    // corner, so the meters are on screen before the checks run.
    auto screen = grabWhen ([&] (const juce::Image& i)
    {
        return matches (i, knobArea) && matches (i, switchArea)
            && i.getPixelAt (scene.levels.getX() + 6, scene.levels.getY() + 1).getARGB() == 0xffff0000u;
    });
    EXPECT_TRUE (matches (screen, knobArea)) << meanDifference (screen, scene.createComponentSnapshot (scene.getLocalBounds()), knobArea);
    EXPECT_TRUE (matches (screen, switchArea));
    EXPECT_EQ (screen.getPixelAt (scene.levels.getX() + 6, scene.levels.getY() + 1).getARGB(), 0xffff0000u) << "over indicator";

    // Turning the knob and the switch changes what the screen shows, and it still matches.
    const auto knobBefore = screen.getClippedImage (knobArea).createCopy();
    const auto switchBefore = screen.getClippedImage (switchArea).createCopy();
    scene.processor.param ("gain").setValueNotifyingHost (1.0f);
    scene.processor.param ("power").setValueNotifyingHost (0.0f);
    screen = grabWhen ([&] (const juce::Image& i) { return matches (i, knobArea) && matches (i, switchArea); });
    EXPECT_TRUE (matches (screen, knobArea));
    EXPECT_TRUE (matches (screen, switchArea));
    // A mean difference above 3 from the earlier grab shows that the knob has moved to another
    // frame.
    EXPECT_GT (meanDifference (screen.getClippedImage (knobArea), knobBefore, knobBefore.getBounds()), 3.0) << "another frame";
    EXPECT_GT (meanDifference (screen.getClippedImage (switchArea), switchBefore, switchBefore.getBounds()), 3.0) << "the off frame";

    // The picture kept in the documentation shows them on, turned half way, with signal.
    scene.processor.param ("power").setValueNotifyingHost (1.0f);
    scene.processor.param ("gain").setValueNotifyingHost (0.7f);
    scene.processor.param ("ratio").setValueNotifyingHost (0.35f);
    // Once the knob and switch areas match again, this grab is kept as the screenshot named
    // "controls".
    screen = grabWhen ([&] (const juce::Image& i) { return matches (i, knobArea) && matches (i, switchArea); });
    keepScreenshot (screen, "controls");
}
