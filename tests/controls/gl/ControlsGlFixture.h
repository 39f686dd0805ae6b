#pragma once
// A window on a real OpenGL context with the shared look and feel as the default, and a way to
// wait for what the screen shows.
#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "tests/controls/gl/ScreenGrab.h"
#include "tests/gpu/render/GpuTestFixture.h"
#include "tests/support/Screenshots.h"

namespace controls_test
{
class ControlsGlFixture : public gputest::GpuFixture
{
protected:
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (cmn::PluginLookAndFeel::getInstance()); }

    void TearDown() override
    {
        gputest::GpuFixture::TearDown();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // The window's area of the screen once `shows` holds for it (or the last grab after ten
    // seconds, for the test's own checks to report).
    juce::Image grabWhen (const std::function<bool (const juce::Image&)>& shows)
    {
        juce::Image image;
        gputest::pumpUntil ([&]
        {
            image = grabScreen (top->getScreenBounds());
            return image.isValid() && shows (image);
        });
        return image;
    }

    static void keepScreenshot (const juce::Image& image, const juce::String& name)
    {
        EXPECT_TRUE (sorvane_test::keepScreenshot (image, name + ".png"));
    }

    static juce::uint32 argb (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y).getARGB(); }
};

// Largest difference of the red, green and blue channels.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}
} // namespace controls_test
