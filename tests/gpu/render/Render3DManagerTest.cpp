#include "tests/gpu/render/GpuTestFixture.h"

using namespace gputest;

namespace
{
using Calls = std::vector<std::string>;

struct NotARenderer : juce::Component
{
};
} // namespace

class Render3DManagerTest : public GpuFixture
{
};

TEST_F (Render3DManagerTest, RegistersOnlyRenderersAndEachOnce)
{
    openWindow();
    NotARenderer plain;
    manager->register3DRenderer (&plain);
    manager->register3DRenderer (nullptr);
    EXPECT_EQ (manager->getNumRegistered(), 0);

    auto& c = addChild ("a", { 10, 10, 20, 20 });
    manager->register3DRenderer (&c);
    EXPECT_EQ (manager->getNumRegistered(), 1);

    manager->unregister3DRenderer (&plain); // not registered: nothing happens
    EXPECT_EQ (manager->getNumRegistered(), 1);
}

TEST_F (Render3DManagerTest, SetsUpDrawsAndReleasesInOrderAsVisibilityChanges)
{
    openWindow();

    // Registered before it is placed under the top component: not drawn yet.
    children.push_back (std::make_unique<LoggingComponent> (*manager, log, "a"));
    auto& a = *children.back();
    a.setBounds (10, 10, 30, 30);
    pumpUntil ([] { return false; }, 100);
    EXPECT_TRUE (log.get().empty());

    top->addAndMakeVisible (a);
    ASSERT_TRUE (waitForRenders ("a"));

    a.setVisible (false);
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("a:release") == 1; }));

    a.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("a:init") == 2; }));
    ASSERT_TRUE (waitForRenders ("a"));

    manager->unregister3DRenderer (&a);
    EXPECT_EQ (manager->getNumRegistered(), 0);
    const auto renders = log.count ("a:render");
    pumpUntil ([] { return false; }, 100);

    EXPECT_EQ (log.folded(), (Calls { "a:init", "a:render", "a:release", "a:init", "a:render", "a:release" }));
    EXPECT_EQ (log.count ("a:render"), renders) << "nothing is drawn after unregistering";
    EXPECT_EQ (log.count ("a:release"), 2) << "release ran before unregister returned";
}

TEST_F (Render3DManagerTest, ComponentUnderHiddenAncestorIsNotDrawn)
{
    openWindow();
    juce::Component group;
    group.setBounds (0, 0, 100, 100);
    top->addAndMakeVisible (group);

    addChild ("a", { 5, 5, 20, 20 }, &group);
    ASSERT_TRUE (waitForRenders ("a"));

    group.setVisible (false);
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("a:release") == 1; }));
    const auto renders = log.count ("a:render");
    pumpUntil ([] { return false; }, 150);
    EXPECT_EQ (log.count ("a:render"), renders);

    group.setVisible (true);
    ASSERT_TRUE (waitForRenders ("a"));
    EXPECT_EQ (log.count ("a:init"), 2);

    children.clear(); // unregisters while the group still exists
}

TEST_F (Render3DManagerTest, DrawsAtScaledPixelArea)
{
    struct ScaleGuard
    {
        ScaleGuard() { juce::Desktop::getInstance().setGlobalScaleFactor (1.5f); }
        ~ScaleGuard() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
    } scale;

    openWindow (60, 40);

    auto& first = addChild ("first", { 3, 3, 5, 5 });
    auto& second = addChild ("second", { 20, 3, 6, 4 });

    struct Seen
    {
        float transform[6] {};
        juce::Rectangle<int> clip;
    };
    Seen seen;

    first.draw = [&] (juce::NanoVGGraphicsContext& g, NVGcontext* ctx, int w, int h)
    {
        nvgCurrentTransform (ctx, seen.transform);
        seen.clip = g.getClipBounds();
        nvgBeginPath (ctx);
        nvgRect (ctx, 0, 0, (float) w, (float) h);
        nvgFillColor (ctx, nvgRGBA (255, 0, 0, 255));
        nvgFill (ctx);
    };
    second.draw = [] (juce::NanoVGGraphicsContext&, NVGcontext* ctx, int w, int h)
    {
        nvgBeginPath (ctx);
        nvgRect (ctx, 0, 0, (float) w, (float) h);
        nvgFillColor (ctx, nvgRGBA (0, 0, 255, 255));
        nvgFill (ctx);
    };

    ASSERT_TRUE (waitForRenders ("second", 3));
    const auto image = readBack();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 90);

    // Pixel area of (3, 3, 5, 5) at 1.5 is (4, 4, 8, 8); the transform maps local p to 4 + 1.5 p.
    const float expected[] = { 1.5f, 0.0f, 0.0f, 1.5f, 4.0f, 4.0f };
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ (seen.transform[i], expected[i]) << "transform element " << i;
    EXPECT_EQ (seen.clip, juce::Rectangle<int> (0, 0, 5, 5)) << "the clip in local units";

    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), 0xff555555u);
    EXPECT_EQ (image.getPixelAt (12, 12).getARGB(), 0xff555555u);
    EXPECT_EQ (image.getPixelAt (35, 7).getARGB(), 0xff0000ffu);
}

TEST_F (Render3DManagerTest, LaterRegistrationIsDrawnOnTop)
{
    openWindow (60, 40);
    auto& under = addChild ("under", { 5, 5, 20, 20 });
    auto& over = addChild ("over", { 10, 10, 20, 20 });

    const auto fillWith = [] (NVGcolor colour)
    {
        return [colour] (juce::NanoVGGraphicsContext&, NVGcontext* ctx, int w, int h)
        {
            nvgBeginPath (ctx);
            nvgRect (ctx, 0, 0, (float) w, (float) h);
            nvgFillColor (ctx, colour);
            nvgFill (ctx);
        };
    };
    under.draw = fillWith (nvgRGBA (255, 0, 0, 255));
    over.draw = fillWith (nvgRGBA (0, 255, 0, 255));

    ASSERT_TRUE (waitForRenders ("over", 3));
    const auto image = readBack();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getPixelAt (7, 7).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (15, 15).getARGB(), 0xff00ff00u);
}

TEST_F (Render3DManagerTest, ComponentDeletedWithoutUnregisteringIsDroppedWithoutCallingIt)
{
    openWindow();
    auto& a = addChild ("a", { 10, 10, 20, 20 });
    addChild ("b", { 40, 10, 20, 20 });
    a.unregisterOnDelete = false;
    ASSERT_TRUE (waitForRenders ("a"));

    children.erase (children.begin()); // deletes "a"
    EXPECT_EQ (manager->getNumRegistered(), 1);

    ASSERT_TRUE (waitForRenders ("b"));
    EXPECT_EQ (log.count ("a:release"), 0) << "the deleted object must not be called";
}

TEST_F (Render3DManagerTest, UnregisteringWhileRenderingIsSafe)
{
    openWindow();
    addChild ("steady", { 0, 0, 10, 10 });

    for (int i = 0; i < 12; ++i)
    {
        auto& c = addChild ("c", { 20 + i, 20, 40, 40 });
        c.draw = [] (juce::NanoVGGraphicsContext&, NVGcontext* ctx, int w, int h)
        {
            nvgBeginPath (ctx);
            nvgCircle (ctx, (float) w / 2, (float) h / 2, (float) w / 3);
            nvgFillColor (ctx, nvgRGBA (10, 200, 10, 255));
            nvgFill (ctx);
        };

        ASSERT_TRUE (waitForRenders ("c", 1 + i % 2));
        children.pop_back();
    }

    EXPECT_EQ (log.count ("c:init"), log.count ("c:release"));
    EXPECT_EQ (manager->getNumRegistered(), 1);
}

TEST_F (Render3DManagerTest, ContextClosesOnRenderThreadWhenHiddenAndReopensWhenShown)
{
    openWindow();
    addChild ("a", { 10, 10, 20, 20 });
    ASSERT_TRUE (waitForRenders ("a"));
    EXPECT_TRUE (manager->createdWithGraphicsContext);

    // A job still queued when the context stops is run by the closing pass, not waited on.
    std::atomic<bool> jobRan { false };
    manager->openGLContext.executeOnGLThread ([&jobRan] (juce::OpenGLContext&) { jobRan = true; }, false);

    top->setVisible (false); // stops the context: returns once the render thread has closed it

    EXPECT_TRUE (jobRan);

    EXPECT_EQ (manager->closed.load(), 1);
    EXPECT_TRUE (manager->closedWithGraphicsContext);
    EXPECT_NE (manager->closingThread, std::this_thread::get_id());
    EXPECT_EQ (manager->openGLContext.nanoVGContext, nullptr);
    EXPECT_FALSE (manager->isContextCreated());
    EXPECT_EQ (log.count ("a:release"), 1);

    manager->createdWithGraphicsContext = false;
    top->setVisible (true);
    ASSERT_TRUE (pumpUntil ([this] { return manager->created.load() == 2; }));
    EXPECT_TRUE (manager->createdWithGraphicsContext);
    ASSERT_TRUE (waitForRenders ("a"));
    EXPECT_EQ (log.count ("a:init"), 2);
}

TEST_F (Render3DManagerTest, NewContextWithoutClosingOfTheOldSetsComponentsUpAgain)
{
    openWindow();
    addChild ("a", { 10, 10, 20, 20 });
    ASSERT_TRUE (waitForRenders ("a"));

    // What a context whose closing timed out leaves behind: entries still marked as set up.
    manager->openGLContext.executeOnGLThread ([this] (juce::OpenGLContext&) { manager->newOpenGLContextCreated(); }, true);

    EXPECT_EQ (log.count ("a:init"), 2);
    EXPECT_EQ (log.count ("a:release"), 0) << "the dead context's resources are not released into the new one";
    ASSERT_TRUE (waitForRenders ("a"));
}

TEST_F (Render3DManagerTest, ContinuousRepaintingIsPacedToSixtyPassesPerSecond)
{
    openWindow();
    addChild ("a", { 10, 10, 20, 20 });
    ASSERT_TRUE (pumpUntil ([this] { return manager->getAsks().size() >= 40; }));

    // The passes are timed where the render loop asks whether to draw, before a frame waits for
    // the message thread's lock. The loop keeps to a schedule of one frame period after another,
    // so a pass that woke late is followed by one that comes early: over a run of thirty
    // intervals that only shortens the run by how late its first pass woke. Of the runs that
    // start at each of the first ten asks the longest is taken, which one late wake cannot
    // shorten; it must take at least 85 % of thirty frame periods (500 ms). Without the limiter
    // every run takes half that or less.
    const auto asks = manager->getAsks();
    double longest = 0.0;
    for (size_t i = 0; i < 10; ++i)
        longest = std::max (longest, asks[i + 30].startMs - asks[i].startMs);

    EXPECT_GE (longest, 30.0 * 1000.0 / 60.0 * 0.85);
}

namespace
{
// A painted component, for repaints and fades of the normally painted layer.
struct Painted : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::orange); }
};
} // namespace

class Render3DManagerSkipTest : public GpuFixture
{
};

TEST_F (Render3DManagerSkipTest, StillWindowDrawsNothingAndEachChangeIsDrawnWithinOneFramePeriod)
{
    openWindow();
    manager->drawOnlyChanges = true;
    auto& meter = addChild ("meter", { 10, 10, 20, 60 });
    meter.tracksChanges = true;
    Painted painted;
    painted.setBounds (40, 10, 30, 30);
    top->addAndMakeVisible (painted);

    ASSERT_TRUE (waitForRenders ("meter", 1));
    EXPECT_TRUE (drawsNothingFor ([] {})) << "a still window";
    EXPECT_TRUE (drawsNothingFor ([&] { meter.changed = false; })) << "a GPU component without a new value";

    struct Change
    {
        const char* what;
        std::function<void()> make;
    };

    const Change changes[] = {
        { "a repaint request", [&] { painted.repaint(); } },
        { "a new value of a GPU component", [&] { meter.changed = true; } },
        { "a step of a fade", [&] { painted.setAlpha (0.5f); } },
        { "a component hidden", [&] { painted.setVisible (false); } },
        { "a component shown", [&] { painted.setVisible (true); } },
        { "a resize", [&] { top->setSize (top->getWidth() + 10, top->getHeight()); } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        EXPECT_TRUE (drawsWithinOneFramePeriod (change.make));
    }
}

TEST_F (Render3DManagerSkipTest, ComponentThatNeedsEveryFrameIsDrawnAtEveryFramePeriod)
{
    openWindow();
    manager->drawOnlyChanges = true;
    auto& still = addChild ("still", { 10, 10, 20, 20 });
    still.tracksChanges = true;
    addChild ("moving", { 40, 10, 20, 20 });  // needs every pass, as a scrolling timeline does

    ASSERT_TRUE (waitForRenders ("moving", 3));
    const auto asked = manager->getNumFramesConsidered();
    EXPECT_TRUE (drawsAtEveryPeriod (asked + 1, asked + 10));
    EXPECT_GE (log.count ("still:render"), 3) << "every pass draws every showing component";
}

TEST_F (Render3DManagerTest, RestingDisplayPollIsWokenByTheRenderLoopWhenItsSourceChanges)
{
    openWindow();

    // A display whose ticks copy a source that another thread writes; it rests after every
    // tick. The render loop reads the copy while the poll rests, as a meter compares its values.
    std::atomic<int> source { 0 };
    int shown = -1, ticks = 0;
    juce::DisplayPoll poll (*manager, 1000);
    poll.tick = [&]
    {
        ++ticks;
        shown = source.load();
        return false;
    };
    poll.hasNewValues = [&] { return source.load() != shown; };

    poll.start (true);
    EXPECT_EQ (shown, 0);
    EXPECT_TRUE (poll.isResting());
    EXPECT_FALSE (poll.isTimerRunning());

    // Nothing new: the render loop keeps asking and the poll stays asleep.
    ASSERT_TRUE (waitForPeriods (4));
    EXPECT_EQ (ticks, 1);

    for (int value = 1; value <= 20; ++value)
    {
        std::thread writer ([&] { source = value; });
        writer.join();
        ASSERT_TRUE (pumpUntil ([&] { return shown == value && poll.isResting(); })) << value;
    }
    EXPECT_EQ (ticks, 21) << "one tick for each change, none in between";
}
