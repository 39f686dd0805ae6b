// Meters and faders ask for a frame only when what they show changes: a still window draws
// nothing, a new level is drawn within one frame period.
#include "controls/level/LevelFader.h"
#include "controls/meter/MeterEditor.h"
#include "tests/controls/gl/ControlsGlFixture.h"
#include "tests/controls/meter/FakeMeterSource.h"

using namespace controls_test;
using meter_test::FakeMeterSource;

namespace frames_on_change_test
{
class FramesOnChangeOnGl : public ControlsGlFixture
{
protected:
    // Once the window is still, makes a change that a resting poll's source shows; true when
    // each half of the poll's way back takes one frame period at most, counted in the render
    // loop's own asks: the render loop finds the new values at the latest the first time it
    // asks after the change has been made, and wakes the poll right then (it finds them once
    // before the tick), and the values of the tick that the wake brings are drawn at the
    // latest by the first pass that asks after that tick. When the message thread gets
    // to the tick in between is the scheduler's business, and so is how long it takes to make
    // the change or the tick: the counts start once each has returned.
    ::testing::AssertionResult wokenAndDrawnWithinOneFramePeriod (juce::DisplayPoll& poll, const std::function<void()>& change)
    {
        if (! waitUntilStill())
            return ::testing::AssertionFailure() << "the window never came to rest";
        if (! poll.isResting())
            return ::testing::AssertionFailure() << "the poll is not at rest";

        // Written by the render thread: the period whose ask first found the new values, and how
        // many asks found them.
        std::atomic<juce::uint64> foundAt { 0 };
        std::atomic<int> found { 0 };

        // Written on the message thread once the first tick has returned.
        struct Tick
        {
            juce::uint64 reached = 0, stamp = 0;
            int found = 0;
        } ticked;

        struct Watch
        {
            Watch (juce::DisplayPoll& p, gputest::ProbeManager& m, std::atomic<juce::uint64>& foundAt, std::atomic<int>& found, Tick& tickDone)
                : poll (p), manager (m), hasNewValues (p.hasNewValues), tick (p.tick)
            {
                set ([this, &foundAt, &found]
                     {
                         const auto news = hasNewValues();
                         if (news && ++found == 1)
                             foundAt = manager.getNumFramesConsidered();
                         return news;
                     },
                     [this, &found, &tickDone]
                     {
                         const auto moving = tick();
                         if (tickDone.stamp == 0)
                         {
                             tickDone.reached = manager.getNumFramesConsidered();
                             tickDone.stamp = manager.stamp();
                             tickDone.found = found.load();
                         }
                         return moving;
                     });
            }

            ~Watch() { set (hasNewValues, tick); }

            void set (std::function<bool()> news, std::function<bool()> ticks)
            {
                // The render thread asks hasNewValues under the poll lock.
                const juce::ScopedLock sl (manager.getDisplayPollLock());
                poll.hasNewValues = std::move (news);
                poll.tick = std::move (ticks);
            }

            juce::DisplayPoll& poll;
            gputest::ProbeManager& manager;
            const std::function<bool()> hasNewValues, tick;
        } watch (poll, *manager, foundAt, found, ticked);

        change();
        const auto reached = manager->getNumFramesConsidered();

        std::optional<gputest::ProbeManager::Frame> frame;
        if (! gputest::pumpUntil ([&]
            {
                if (ticked.stamp != 0)
                    frame = manager->firstFrameAfter (ticked.stamp);
                return frame.has_value();
            }))
            return ::testing::AssertionFailure() << (ticked.stamp == 0 ? "the poll was not woken" : "no frame drawn after the wake's tick");
        if (ticked.found == 0)
            return ::testing::AssertionFailure() << "the poll ticked without a wake from the render loop";

        if (foundAt > reached + 1)
            return ::testing::AssertionFailure() << "the new values found " << (foundAt - reached) << " frame periods after the change";

        if (ticked.found > 1)
            return ::testing::AssertionFailure() << "the render loop found the new values " << ticked.found << " times before it woke the poll";

        if (frame->period > ticked.reached + 1)
            return ::testing::AssertionFailure() << "drawn " << (frame->period - ticked.reached) << " frame periods after the tick";

        return ::testing::AssertionSuccess();
    }
};
} // namespace frames_on_change_test
using namespace frames_on_change_test;

TEST_F (FramesOnChangeOnGl, MetersAndFadersDrawOnlyNewValues)
{
    openWindow (360, 180);
    manager->drawOnlyChanges = true;
    FakeMeterSource source (1);
    source.set (0, -40.0f, -40.0f, -30.0f, -30.0f);
    mtr::MeterEditor meter (*manager, &source);
    meter.updateTimer->stopTimer();  // the test moves the meter itself
    meter.backgroundColour = juce::Colour (0xff2d2d2d);
    meter.setBounds (10, 10, 20, 146);
    top->addAndMakeVisible (meter);
    meter.update();  // makes the bar
    meter.update();  // gives it the values

    cmn::HorzLevelFader fader (*manager, top.get(), "INP", juce::Colour (0xff3e82a6));
    fader.setBounds (40, 60, 300, 30);
    top->addAndMakeVisible (fader);
    cmn::LevelMeasurer::Ptr measurer = new cmn::LevelMeasurer();
    fader.setLevelMeasurer (measurer);
    fader.updateTimer->stopTimer();  // the test moves the bars itself
    juce::AudioBuffer<float> block (1, 32);
    block.clear();
    measurer->process (block, 32);
    fader.updateTimer->timerCallback();
    ASSERT_GT (fader.bars.size(), 0);
    auto& bar = *fader.bars[0];

    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool drawn;
    };

    const Case cases[] = {
        { "the meter read again with the same values", [&] { meter.update(); }, false },
        { "a new meter level", [&] { source.set (0, -20.0f, -20.0f, -10.0f, -1.0f); meter.update(); }, true },
        { "the same fader level again", [&] { bar.barLevel = bar.barLevel.load(); }, false },
        { "a new fader level", [&] { bar.barLevel = 0.5f; }, true },
        { "the clip lamp", [&] { bar.clipLevel = 1.0f; }, true },
        { "a meter range that moves the bands", [&] { meter.rangeBottom = -60.0f; }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.drawn)
            EXPECT_TRUE (drawsWithinOneFramePeriod (c.change));
        else
            EXPECT_TRUE (drawsNothingFor (c.change));
    }

    // What the last frame shows: the meter's over lamp at -1 dB and the fader's clip lamp.
    const auto m = top->getLocalArea (meter.bars[0], meter.bars[0]->getLocalBounds());
    const auto f = top->getLocalArea (&bar, bar.getLocalBounds());
    const auto image = grabWhen ([&] (const juce::Image& i)
    {
        return argb (i, { m.getCentreX(), m.getY() + 1 }) == 0xffff0000u && argb (i, { f.getRight() - 2, f.getCentreY() }) == 0xffff0000u;
    });
    EXPECT_EQ (argb (image, { m.getCentreX(), m.getY() + 1 }), 0xffff0000u) << "meter over lamp";
    EXPECT_EQ (argb (image, { f.getRight() - 2, f.getCentreY() }), 0xffff0000u) << "fader clip lamp";
}

TEST_F (FramesOnChangeOnGl, RestingMetersAndFadersStopPollingAndComeBackWithinAFramePeriod)
{
    openWindow (360, 180);
    manager->drawOnlyChanges = true;
    FakeMeterSource source (1);
    source.set (0, -40.0f, -40.0f, -30.0f, -30.0f);
    mtr::MeterEditor meter (*manager, &source);
    meter.backgroundColour = juce::Colour (0xff2d2d2d);
    meter.setBounds (10, 10, 20, 146);
    top->addAndMakeVisible (meter);

    cmn::HorzLevelFader fader (*manager, top.get(), "INP", juce::Colour (0xff3e82a6));
    fader.setBounds (40, 60, 200, 30);
    top->addAndMakeVisible (fader);
    cmn::LevelMeasurer::Ptr measurer = new cmn::LevelMeasurer();
    fader.setLevelMeasurer (measurer);
    juce::AudioBuffer<float> block (1, 32);
    block.clear();
    measurer->process (block, 32);

    // Both come to rest on their own timers and stop them: nothing wakes them while the
    // render loop keeps asking and nothing changes.
    ASSERT_TRUE (gputest::pumpUntil ([&] { return meter.updateTimer->isResting() && fader.updateTimer->isResting(); }));
    EXPECT_TRUE (drawsNothingFor ([] {}));
    EXPECT_FALSE (meter.updateTimer->isTimerRunning());
    EXPECT_FALSE (fader.updateTimer->isTimerRunning());
    ASSERT_EQ (meter.bars.size(), 1);
    ASSERT_EQ (fader.bars.size(), 1);

    // A source that changes off the message thread (a meter thread, the audio thread) is seen
    // by the render loop, which wakes the poll; the new values are drawn within a frame period.
    EXPECT_TRUE (wokenAndDrawnWithinOneFramePeriod (*meter.updateTimer, [&] { source.set (0, -20.0f, -20.0f, -10.0f, -1.0f); }));
    EXPECT_EQ (meter.bars[0]->getValues().peakHold, -1.0f);

    juce::AudioBuffer<float> loud (1, 32);
    loud.clear();
    loud.setSample (0, 3, 0.5f);
    EXPECT_TRUE (wokenAndDrawnWithinOneFramePeriod (*fader.updateTimer, [&] { measurer->process (loud, 32); }));
    EXPECT_GT (fader.bars[0]->barLevel.load(), 0.5f);
}
