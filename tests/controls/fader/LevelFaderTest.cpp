/*
 * Checks the horizontal level fader: the dB text and snapping of its volume slider, its gain law,
 * how its meter bars follow a level measurer, and how it paints. The fixture builds the fader
 * inside a parent component that never reaches the screen and drives the fader's poll by calling
 * its timer callback directly, so a tick happens only when a test asks. A block processed into the
 * measurer changes the bars only on the next tick. Attaching a measurer registers the fader as a
 * client and starts the poll; detaching or destroying the fader unregisters it, and detaching also
 * removes the bars.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "controls/level/LevelFader.h"
#include "tests/support/DisplayPollProbe.h"
#include "tests/support/MessagePump.h"
#include "tests/support/NonFiniteValues.h"

using cmn::HorzLevelFader;
using cmn::LevelFader;
using cmn::LevelMeasurer;

namespace level_fader_test
{
// Every sample of every channel holds the same peak, over 32 samples, so the measurer sees exactly
// that peak on each of `channels` channels; zero channels gives an empty buffer.
juce::AudioBuffer<float> block (int channels, float peak)
{
    juce::AudioBuffer<float> b (channels, 32);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), peak, 32);
    return b;
}

// A fader on a renderer whose window never reaches the screen: no GPU context, so the bars
// only lay out and keep their levels.
class FaderTest : public ::testing::Test
{
protected:
    // The default look and feel is set before the fader is built. The fader is laid out 200 by 30,
    // the width and height the layout checks below work from.
    void SetUp() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (cmn::PluginLookAndFeel::getInstance());
        top.setSize (400, 100);
        fader = std::make_unique<HorzLevelFader> (manager, &top, "INP", juce::Colour (0xff3e82a6));
        fader->setBounds (0, 0, 200, 30);
        top.addAndMakeVisible (*fader);
    }

    void TearDown() override
    {
        // The fader goes first, while the look and feel it was built with is still the default.
        fader.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void attach() { fader->setLevelMeasurer (measurer); }

    void measure (int channels, float peak)
    {
        auto b = block (channels, peak);
        // The bars do not change here; they take the measured level on the next tick.
        measurer->process (b, b.getNumSamples());
    }

    // Runs one poll step synchronously instead of waiting for the timer, so each test decides
    // exactly how many ticks pass.
    void tick() { fader->updateTimer->timerCallback(); }

    juce::Component top;
    // Declared after `top`, which it is built on, so `top` is constructed first and destroyed
    // last.
    juce::Render3DManager manager { top };
    LevelMeasurer::Ptr measurer = new LevelMeasurer();
    std::unique_ptr<HorzLevelFader> fader;
};

int expectedLabelWidth (const juce::String& text)
{
    const auto& font = cmn::PluginLookAndFeel::getInstance()->boldFont;
    // The width the fader is expected to reserve for its label: the bold font's width of the text,
    // rounded up and widened by a quarter. A text 20.3 pixels wide gives 21 * 1.25 = 26.25, so 26.
    return juce::roundToInt (std::ceil (font.getStringWidthFloat (text)) * 1.25f);
}
} // namespace level_fader_test
using namespace level_fader_test;

// The law behind these cases is dB = 6 + 20 ln(value). For example 0.5 gives 6 - 13.86 = -7.86,
// shown as -7.9 dB; 0.7408182 (e^-0.3) gives 0 dB; and 0.0001, at about -178 dB, reads -inf like
// 0.
TEST (LevelFaderText, ValuesReadInDecibels)
{
    struct Case { double value; const char* text; };
    const Case cases[] = {
        { 0.74, "0 dB" }, { 0.7408182, "0 dB" }, { 0.0, "-inf" }, { 0.0001, "-inf" },
        { 0.9, "+3.9 dB" }, { 1.0, "+6.0 dB" }, { 0.5, "-7.9 dB" }, { 0.1, "-40.1 dB" },
    };
    LevelFader::VolumeSlider slider;
    for (const auto& c : cases)
        EXPECT_EQ (slider.getTextFromValue (c.value), juce::String (c.text)) << c.value;
}

// The expected values round the dB to a tenth and map it back through the law. For example 0.75 is
// +0.246 dB, so +0.2 dB, which is e^((0.2 - 6) * 0.05) = e^-0.29. The values at +0.11 and -0.09 dB
// land on 0 dB, and 0.001 drops to 0.
TEST (LevelFaderText, ValuesSnapToTenthsOfADecibelAndZeroCatchesItsNeighbours)
{
    struct Case { double value; double snapped; };
    const Case cases[] = {
        { 0.745, std::exp (-0.3) },          // +0.11 dB
        { 0.7375, std::exp (-0.3) },         // -0.09 dB
        { 0.7408182, std::exp (-0.3) },
        { 0.75, std::exp (-0.29f) },         // +0.25 dB -> +0.2 dB
        { 0.001, 0.0 },                      // about -132 dB
        { 0.0, 0.0 },
        { 1.0, 1.0 },
        { 0.5, std::exp ((-7.9f - 6.0f) * 0.05f) },
    };
    LevelFader::VolumeSlider slider;
    for (const auto& c : cases)
        EXPECT_NEAR (slider.snapValue (c.value, juce::Slider::absoluteDrag), c.snapped, 1e-6) << c.value;
    // Exact equality: the 0 dB catch yields e^-0.3 itself, not just a value near it.
    EXPECT_EQ (slider.snapValue (0.745, juce::Slider::absoluteDrag), std::exp (-0.3)) << "0 dB exactly";
}

TEST (LevelFaderRangeAndLaw, GainLawRoundTrips)
{
    EXPECT_NEAR (LevelFader::valueToDb (0.7408182f), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ (LevelFader::valueToDb (1.0f), 6.0f);
    EXPECT_EQ (LevelFader::valueToDb (0.0f), -100.0f);
    EXPECT_FLOAT_EQ (LevelFader::dbToValue (6.0f), 1.0f);
    EXPECT_EQ (LevelFader::dbToValue (-100.0f), 0.0f);
    EXPECT_NEAR (LevelFader::dbToValue (-99.9f), std::exp ((-99.9 - 6.0) * 0.05), 1e-9);
}

TEST_F (FaderTest, StartsAtZeroDecibelsDetachedWithoutBars)
{
    // 0.7408182 is e^-0.3, the 0 dB position. Without a measurer the fader has no bars and no
    // running poll.
    EXPECT_EQ (fader->slider->getValue(), 0.7408182);
    EXPECT_TRUE (fader->bars.isEmpty());
    EXPECT_FALSE (fader->timerRunning);
    EXPECT_FALSE (fader->updateTimer->isTimerRunning());
    EXPECT_TRUE (fader->isOpaque());
    EXPECT_EQ (fader->barColour, juce::Colours::black);
    EXPECT_EQ (fader->slider->getThumbImage().getWidth(), 63);
    EXPECT_EQ (fader->slider->getThumbImage().getHeight(), 74);
    EXPECT_EQ (fader->slider->getTextValueSuffix(), " dB");

    // Slider right of the label.
    const auto labelWidth = expectedLabelWidth ("INP");
    EXPECT_EQ (fader->slider->getBounds(), juce::Rectangle<int> (labelWidth, 0, 200 - labelWidth, 30));
}

TEST_F (FaderTest, AttachingRegistersAndStartsPollingDetachingRemovesBars)
{
    // Set beforehand so that the reset to -100 on attaching can be seen.
    fader->heldDb[0] = 3.0f;
    attach();
    EXPECT_TRUE (fader->timerRunning);
    EXPECT_TRUE (fader->updateTimer->isTimerRunning());
    EXPECT_EQ (measurer->clients.size(), 1);
    EXPECT_EQ (fader->heldDb[0], -100.0f) << "attaching forgets held levels";

    measure (2, 1.0f);
    tick();
    // Two measured channels give two bars, but only once the tick has run.
    EXPECT_EQ (fader->bars.size(), 2);

    fader->setLevelMeasurer (nullptr);
    EXPECT_TRUE (fader->bars.isEmpty());
    EXPECT_FALSE (fader->updateTimer->isTimerRunning());
    EXPECT_EQ (measurer->clients.size(), 0);

    // The destructor unregisters too.
    attach();
    fader.reset();
    EXPECT_EQ (measurer->clients.size(), 0);
}

TEST_F (FaderTest, BarsFollowTheChannelCountAndLayOutInTheThumbTravel)
{
    attach();
    // The bar area spans the thumb's travel: it starts half a thumb in from the slider's left, is
    // one thumb narrower than the slider, and leaves 3 pixels above and below. The 63 by 74 thumb
    // image scaled to the 30-pixel height is about 25.5 wide.
    const auto labelWidth = (float) expectedLabelWidth ("INP");
    const auto sliderH = 30.0f;
    const auto thumbW = 63.0f * sliderH / 74.0f;
    const auto areaX = labelWidth + thumbW / 2.0f;
    const auto areaW = (200.0f - labelWidth) - thumbW;
    const auto areaH = sliderH - 6.0f;

    struct Case { int channels; int bars; };
    // Eight channels still give two bars and zero channels give none. The last case checks that
    // the bars come back after having none.
    for (const auto& c : { Case { 1, 1 }, Case { 2, 2 }, Case { 8, 2 }, Case { 0, 0 }, Case { 2, 2 } })
    {
        SCOPED_TRACE (c.channels);
        measure (c.channels, 0.5f);
        tick();
        ASSERT_EQ (fader->bars.size(), c.bars);

        const auto n = (float) c.bars;
        // n bars of height t, with gaps of t/4 before, between and after them, fill the area: n t
        // + (n + 1) t / 4 = areaH. For two bars in 24 pixels, t = 24 / 2.75 ≈ 8.73, which puts the
        // bars at y ≈ 5.2 and 16.1, rounded to 5 and 16, each 9 high.
        const auto t = areaH / ((1.0f + n) * 0.25f + n);
        for (int k = 0; k < c.bars; ++k)
        {
            const auto y = 3.0f + t / 4.0f + (float) k * (t + t / 4.0f);
            EXPECT_EQ (fader->bars[k]->getBounds(),
                       juce::Rectangle<int> (juce::roundToInt (areaX), juce::roundToInt (y), juce::roundToInt (areaW), juce::roundToInt (t)));
            EXPECT_EQ (fader->getIndexOfChildComponent (fader->bars[k]) < fader->getIndexOfChildComponent (fader->slider.get()), true)
                << "the slider stays in front of its bars";
            // Both flags start true, so the check fails unless the call really clears them; the
            // bars must pass clicks through to the slider.
            bool self = true, children = true;
            fader->bars[k]->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self || children);
        }
    }

    // One bar: 2/3 of the area, gaps of 1/6; two bars: 4/11 each.
    measure (1, 0.5f);
    tick();
    EXPECT_NEAR (fader->bars[0]->getHeight(), areaH * 2.0f / 3.0f, 0.5f);
    EXPECT_NEAR (fader->bars[0]->getY(), 3.0f + areaH / 6.0f, 0.5f);
}

TEST_F (FaderTest, BallisticsFollowHeldLevelsAndFallByAFactorPerTick)
{
    attach();
    measure (2, 1.0f); // 0 dBFS
    tick();
    ASSERT_EQ (fader->bars.size(), 2);
    auto& bar = *fader->bars[0];
    // A peak of 1.0 becomes e^-0.3, the fader's 0 dB position.
    EXPECT_FLOAT_EQ (bar.barLevel, std::exp (-0.3f));
    EXPECT_LT (bar.clipLevel, 0.5f);

    // Nothing measured since: the level was taken, the bar falls by 0.97 per tick.
    tick();
    EXPECT_FLOAT_EQ (bar.barLevel, std::exp (-0.3f) * 0.97f);
    tick();
    EXPECT_FLOAT_EQ (bar.barLevel, std::exp (-0.3f) * 0.97f * 0.97f);

    // A louder block lifts it at once; a quieter one does not.
    measure (2, 0.25f); // -12 dBFS
    tick();
    // The -12 dBFS block is below the falling level, so this tick only applies one more fall, and
    // the bar stays above what the block alone would give.
    EXPECT_LT (bar.barLevel, std::exp (-0.3f) * 0.97f * 0.97f);
    EXPECT_GT (bar.barLevel, LevelFader::dbToValue (-12.0f));

    // Ticks until the bar is dark, capped at 1000. Falling from about 0.68 by 0.97 per tick takes
    // roughly 138 ticks to reach 0.01, hence the expectation of more than 100.
    int ticks = 0;
    while (bar.barLevel > 0.0f && ticks < 1000)
    {
        const auto before = bar.barLevel.load();
        tick();
        ++ticks;
        if (bar.barLevel > 0.0f)
            EXPECT_FLOAT_EQ (bar.barLevel, before * 0.97f);
        else
            EXPECT_LE (before, 0.01f) << "drops to zero only once at or below 0.01";
    }
    EXPECT_EQ (bar.barLevel, 0.0f);
    EXPECT_GT (ticks, 100);
}

TEST_F (FaderTest, ClipLampLightsAboveAboutFivePointSixDecibelsAndHoldsTwentyThreeTicks)
{
    attach();
    // +5.5 dBFS leaves the lamp dark, while the block with a peak of 2.0 (+6.02 dBFS) lights it.
    measure (2, juce::Decibels::decibelsToGain (5.5f));
    tick();
    ASSERT_EQ (fader->bars.size(), 2);
    EXPECT_LT (fader->bars[0]->clipLevel, 0.5f) << "+5.5 dBFS";

    measure (2, 2.0f); // +6.02 dBFS
    tick();
    auto& bar = *fader->bars[0];
    EXPECT_EQ (bar.clipLevel, 1.0f);
    // Past value 1 the bar still follows the law: +6.02 dBFS maps to e^(0.02 * 0.05) ≈ 1.001, just
    // over the top.
    EXPECT_EQ (bar.barLevel, 1.0f * LevelFader::dbToValue (20.0f * std::log10 (2.0f))) << "above the fader's top";

    // Counts the ticks while the lamp stays above half; the cap of 100 ends the loop if it never
    // goes dark.
    int lit = 0;
    while (bar.clipLevel > 0.5f && lit < 100)
    {
        tick();
        ++lit;
    }
    EXPECT_EQ (lit, 23) << "the tick of the over and 22 more";
}

// A sample that is not a finite number, or one far above full scale, reads as an over at the
// top of the measured range at most and never stays in a bar: the bar falls back to the
// signal's level by its usual ballistics, a huge sample no later than an infinity of its sign.
TEST_F (FaderTest, OutOfRangeSamplesNeverStayInTheBars)
{
    // The bar level of the steady 0.25 block: -12.04 dBFS through the law gives e^((-12.04 - 6) *
    // 0.05) ≈ 0.406.
    const auto signalValue = LevelFader::dbToValue (20.0f * std::log10 (0.25f));
    const auto expectFinite = [this] (const char* name, int tickIndex)
    {
        for (auto* bar : fader->bars)
            EXPECT_TRUE (std::isfinite (bar->barLevel.load()) && std::isfinite (bar->clipLevel.load()))
                << name << ", tick " << tickIndex;
    };
    // A steady level holds the bar between itself and one tick's fall below it.
    const auto atTheSignal = [&]
    {
        for (auto* bar : fader->bars)
            if (! (bar->barLevel <= signalValue && bar->barLevel >= signalValue * 0.97f))
                return false;
        return true;
    };

    std::vector<std::pair<float, int>> settledAfter;   // (value, ticks until the bars stay at the signal)
    // Returns the settle time of a value that has already run, or -1 if it has not. A -1 makes the
    // assertion below fail, so in the list each infinity must come before the finite values of its
    // sign.
    const auto ticksOf = [&] (float value)
    {
        for (const auto& [v, ticks] : settledAfter)
            if (v == value)
                return ticks;
        return -1;
    };

    for (const auto& bad : sorvane_test::outOfRangeValues())
    {
        SCOPED_TRACE (bad.name);
        // Attaching again also resets the held levels, so every value starts from the same state.
        fader->setLevelMeasurer (nullptr);   // new bars for each value
        attach();
        auto hit = block (2, 0.25f);
        // One bad sample per channel, at different positions, in an otherwise steady 0.25 block.
        hit.setSample (0, 7, bad.value);
        hit.setSample (1, 20, bad.value);
        measurer->process (hit, hit.getNumSamples());
        tick();
        ASSERT_EQ (fader->bars.size(), 2);
        expectFinite (bad.name, 0);
        // A NaN is not required to light the lamp; every other value is.
        if (! std::isnan (bad.value))
        {
            for (auto* bar : fader->bars)
                EXPECT_EQ (bar->clipLevel, 1.0f) << bad.name << " is an over";
        }

        int settled = -1;
        for (int t = 1; t <= 200; ++t)
        {
            measure (2, 0.25f);
            tick();
            expectFinite (bad.name, t);
            // Holds the first tick of the current stretch at the signal and returns to -1 whenever
            // the bars leave it, so after 200 ticks it names the tick from which they stayed
            // there.
            settled = atTheSignal() ? (settled < 0 ? t : settled) : -1;
        }
        EXPECT_TRUE (atTheSignal()) << fader->bars[0]->barLevel.load() << ", " << fader->bars[1]->barLevel.load();
        settledAfter.emplace_back (bad.value, settled);

        // A finite value far above full scale must settle no later than the infinity of its sign
        // did.
        if (std::isfinite (bad.value))
        {
            const auto reference = ticksOf (sorvane_test::infinityOfItsSign (bad.value));
            ASSERT_GT (reference, 0);
            EXPECT_TRUE (settled > 0 && settled <= reference)
                << "back at the signal after " << settled << " ticks, an infinity after " << reference;
        }
    }
}

TEST_F (FaderTest, EmptyLabelTakesNoWidthTransparentLabelKeepsIt)
{
    // An empty label reserves no width, so the slider takes all of 150 by 20.
    HorzLevelFader noLabel (manager, &top, {}, juce::Colours::white);
    noLabel.setBounds (0, 0, 150, 20);
    EXPECT_EQ (noLabel.slider->getBounds(), juce::Rectangle<int> (0, 0, 150, 20));

    // A transparent label colour still reserves the label's measured width.
    HorzLevelFader hidden (manager, &top, "OUT", juce::Colours::transparentBlack);
    hidden.setBounds (0, 0, 150, 20);
    EXPECT_EQ (hidden.slider->getX(), expectedLabelWidth ("OUT"));

    // A label wider than the fader is limited to it.
    HorzLevelFader narrow (manager, &top, "INP", juce::Colours::white);
    narrow.setBounds (0, 0, 10, 20);
    EXPECT_EQ (narrow.slider->getBounds(), juce::Rectangle<int> (10, 0, 0, 20));
}

TEST_F (FaderTest, PaintsBackgroundLabelAndBevel)
{
    attach();
    // The bar colour is set here so the bevel shades checked below can be derived from it.
    fader->barColour = juce::Colour (0xff2c353e);
    measure (2, 1.0f);
    tick();

    const auto image = fader->createComponentSnapshot (fader->getLocalBounds(), true, 1.0f);
    const auto editor = cmn::PluginLookAndFeel::getInstance()->editorColour;
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), editor.getARGB());

    // Some label pixel carries the label colour.
    const auto labelWidth = expectedLabelWidth ("INP");
    // More than five pixels in the label area must be exactly the label colour that the fixture
    // passes in.
    int labelPixels = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < labelWidth; ++x)
            if (image.getPixelAt (x, y).getARGB() == 0xff3e82a6)
                ++labelPixels;
    EXPECT_GT (labelPixels, 5);

    // Bevel: dark left and top edges, light right and bottom edges of each bar.
    auto& bar = *fader->bars[0];
    const auto b = bar.getBounds();
    const auto snapshot = bar.createComponentSnapshot (bar.getLocalBounds());
    const auto dark = juce::Colour (0xff2c353e).darker (0.5f);
    const auto light = juce::Colour (0xff2c353e).brighter (0.1f);
    // Pins what darker(0.5) gives for this colour, so a change in the shading formula shows up
    // here as well as in the pixels.
    EXPECT_EQ (dark.getARGB(), juce::Colour (0xff1d2329).getARGB());
    EXPECT_EQ (snapshot.getPixelAt (0, b.getHeight() / 2).getARGB(), dark.getARGB());
    EXPECT_EQ (snapshot.getPixelAt (b.getWidth() / 2, 0).getARGB(), dark.getARGB());
    EXPECT_EQ (snapshot.getPixelAt (b.getWidth() - 1, b.getHeight() / 2).getARGB(), light.getARGB());
    EXPECT_EQ (snapshot.getPixelAt (b.getWidth() / 2, b.getHeight() - 1).getARGB(), light.getARGB());
}

TEST_F (FaderTest, ThumbIsDrawnAtTheValuePosition)
{
    auto& slider = *fader->slider;
    for (const double value : { 0.0, 0.7408182, 1.0 })
    {
        slider.setValue (value, juce::dontSendNotification);
        const auto image = slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);
        const auto x = (int) slider.getPositionOfValue (value);
        // The cap's light centre line sits at the value's position.
        EXPECT_GT (image.getPixelAt (x, slider.getHeight() / 2).getBrightness(), 0.6f) << value;
        // A thumb width to the right of the value's position, past the cap, the slider leaves the
        // pixel fully transparent.
        EXPECT_EQ (image.getPixelAt (x + (int) slider.getThumbWidth(), slider.getHeight() / 2).getAlpha(), 0) << value;
    }
    // The thumb's centre travels from half its width to the width less half its width.
    EXPECT_NEAR (slider.getPositionOfValue (0.0), slider.getThumbWidth() / 2.0f, 1.0f);
    EXPECT_NEAR (slider.getPositionOfValue (1.0), (float) slider.getWidth() - slider.getThumbWidth() / 2.0f, 1.0f);
}

TEST_F (FaderTest, DoubleClickReturnsToZeroDecibelsThroughAnAsyncNotification)
{
    auto& slider = *fader->slider;
    // The value is moved away from 0 dB first, so the double click has something to change.
    slider.setValue (0.2, juce::dontSendNotification);

    struct Counter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++changes; }
        int changes = 0;
    } counter;
    slider.addListener (&counter);

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> pos (10.0f, 10.0f);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (source, pos, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &slider, &slider, now, pos, now, 2, false);
    // The handler is called directly with a click count of 2 instead of through real mouse input.
    slider.mouseDoubleClick (e);

    EXPECT_EQ (slider.getValue(), 0.7408182);
    EXPECT_EQ (counter.changes, 0) << "not notified synchronously";
    // Runs the message loop until the posted notification arrives; exactly one is expected.
    EXPECT_TRUE (sorvane_test::pumpUntil ([&] { return counter.changes == 1; }));
    slider.removeListener (&counter);
}

TEST_F (FaderTest, DraggingSnapsToTenthsOfADecibel)
{
    auto& slider = *fader->slider;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto event = [&] (float x, juce::ModifierKeys mods)
    {
        const juce::Point<float> p (x, 10.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, now, p, now, 1, false);
    };

    // Each drag starts 5 pixels left of where it ends. Every value reached must be a whole tenth
    // of a dB, and never within 0.15 dB of 0 unless exactly 0.
    for (const float x : { 40.0f, 77.0f, 100.0f })
    {
        slider.mouseDown (event (x - 5.0f, juce::ModifierKeys::leftButtonModifier));
        slider.mouseDrag (event (x, juce::ModifierKeys::leftButtonModifier));
        slider.mouseUp (event (x, {}));

        const auto v = slider.getValue();
        const auto db = LevelFader::valueToDb ((float) v);
        EXPECT_NEAR (db * 10.0f, std::nearbyint (db * 10.0f), 1e-3f) << "at " << x << ": " << db;
        EXPECT_FALSE (std::abs (db) > 0.0f && std::abs (db) < 0.15f) << "next to 0 dB";
    }
}

TEST_F (FaderTest, PollRestsWhileTheBarsAreDarkAndAVisibleLevelWakesIt)
{
    attach();
    auto& poll = *fader->updateTimer;
    const auto tickToRest = [&]
    {
        // Ticks until the poll stops its own timer, at most 1000 times.
        for (int i = 0; i < 1000 && poll.isTimerRunning(); ++i)
            tick();
    };

    // Silence lights nothing on a bar this narrow (-96 dB is 0.6 % of its width, under a pixel).
    measure (2, 0.0f);
    tickToRest();
    ASSERT_EQ (fader->bars.size(), 2);
    ASSERT_LT (fader->bars[0]->getWidth(), 160);
    EXPECT_TRUE (poll.isResting());
    EXPECT_FALSE (poll.isTimerRunning());

    measure (2, 0.0f);
    EXPECT_FALSE (fader->hasVisibleLevels()) << "more silence";
    // Waking with nothing visible must not restart the poll; any messages it posts are flushed
    // before the check.
    poll.wakeIfNew();
    sorvane_test::flushMessages();
    EXPECT_FALSE (poll.isTimerRunning());

    struct Case
    {
        const char* what;
        std::function<void()> change;
        int bars;
    };
    // The cases run in order on the same fader: the one-channel silent block leaves a single bar,
    // and the wider fader keeps it.
    const Case cases[] = {
        { "a block at -40 dB", [&] { measure (2, 0.01f); }, 2 },
        { "a block over the clip level", [&] { measure (2, 2.0f); }, 2 },
        { "a silent block on one channel", [&] { measure (1, 0.0f); }, 1 },
        { "a wider fader", [&] { fader->setBounds (0, 0, 400, 30); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto lit = fader->bars[0]->barLevel.load();
        c.change();
        poll.wakeIfNew();
        // Woken at once (a resize restarts the poll itself) or by the wake, looked at before
        // the poll's own timer ticks: a tick with nothing new puts it back to rest.
        EXPECT_TRUE (poll.isTimerRunning() || sorvane_test::lookAfterPostedMessages ([&] { return poll.isTimerRunning(); }))
            << "woken";
        EXPECT_EQ (fader->bars.size(), c.bars);
        // The silent one-channel block and the resize bring no louder level, so only the two-bar
        // cases check for a rise.
        if (c.bars == 2)
        {
            EXPECT_GT (fader->bars[0]->barLevel.load(), lit) << "the woken poll took the level at once";
        }

        // Returns the poll to rest, so the next case starts from a resting poll.
        tickToRest();
        EXPECT_TRUE (poll.isResting());
    }
}

TEST_F (FaderTest, TheRenderLoopNeverAsksAPollWhoseOwnPartIsGone)
{
    attach();
    // Silence lets the poll come to rest, the state in which the render loop asks it for news.
    measure (2, 0.0f);
    for (int i = 0; i < 1000 && fader->updateTimer->isTimerRunning(); ++i)
        tick();
    ASSERT_TRUE (fader->updateTimer->isResting());

    // The fader goes while a frame period asks its resting poll for news.
    EXPECT_FALSE (sorvane_test::askedAfterItsOwnPartIsGone (*fader->updateTimer, manager, [&] { fader.reset(); }));
}
