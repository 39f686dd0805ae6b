// The waits of the OpenGL context on its render thread are bounded: a caller of a blocking job
// and a closing context come back even when the render thread never runs the job or is stuck
// in a callout, and the render thread never touches what the caller then frees.
#include "tests/gpu/render/GpuTestFixture.h"

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace gputest;

namespace
{
// A point where the render thread is held until the test lets it go. Shared, so the render
// thread can still reach it after everything else it came from is gone.
struct Hold
{
    void enterAndWait()
    {
        std::unique_lock lock { mutex };
        entered = true;
        condition.wait (lock, [this] { return released; });
    }

    void release()
    {
        {
            const std::scoped_lock lock { mutex };
            released = true;
        }

        condition.notify_all();
    }

    bool hasEntered()
    {
        const std::scoped_lock lock { mutex };
        return entered;
    }

    bool isReleased()
    {
        const std::scoped_lock lock { mutex };
        return released;
    }

    std::mutex mutex;
    std::condition_variable condition;
    bool entered = false, released = false;
};

// Threads of this process with the given name.
int countThreadsNamed (const juce::String& name)
{
    int n = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
        if (entry.getFile().getChildFile ("comm").loadFileAsString().trim() == name)
            ++n;

    return n;
}

// A renderer whose first render pass is held. It draws through no component painting, so the
// held pass does not hold the message thread: that is free to close the context meanwhile.
struct HeldRenderer : juce::OpenGLRenderer
{
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}

    void renderOpenGL() override
    {
        // Only the shared hold is used from here on: the renderer may be gone when it returns.
        auto h = hold;
        h->enterAndWait();
    }

    std::shared_ptr<Hold> hold = std::make_shared<Hold>();
};

// A renderer whose context set-up is held, so the context is not created while it waits.
struct HeldSetUpManager : ProbeManager
{
    using ProbeManager::ProbeManager;

    void newOpenGLContextCreated() override
    {
        hold->enterAndWait();
        ProbeManager::newOpenGLContextCreated();
    }

    std::shared_ptr<Hold> hold = std::make_shared<Hold>();
};
} // namespace

TEST (OpenGLContextWaitTest, ClosingDuringAStuckPassReturnsAndTheThreadNeverTouchesTheFreedContext)
{
    const auto parkedBefore = countThreadsNamed ("OpenGL Parked");

    auto top = std::make_unique<TopComponent>();
    top->setBounds (40, 40, 120, 90);
    auto renderer = std::make_unique<HeldRenderer>();
    const auto hold = renderer->hold;

    auto context = std::make_unique<juce::OpenGLContext>();
    context->setRenderer (renderer.get());
    context->setComponentPaintingEnabled (false);
    context->setContinuousRepainting (true);
    context->attachTo (*top);
    top->addToDesktop (0);
    top->setVisible (true);

    ASSERT_TRUE (pumpUntil ([&] { return hold->hasEntered(); })) << "no render pass";

    // Queued behind the stuck pass: it refers to the test's state and must never run.
    const auto jobRan = std::make_shared<std::atomic<bool>> (false);
    context->executeOnGLThread ([jobRan] (juce::OpenGLContext&) { *jobRan = true; }, false);

    context->detach(); // gives up on the pass after the close time-out

    EXPECT_FALSE (context->isAttached());
    EXPECT_FALSE (hold->isReleased());

    // Everything the pass came from goes while it is still held.
    context.reset();
    renderer.reset();
    top.reset();

    hold->release();

    // The thread comes back through the context's code and parks; a touch of the freed context
    // or image on the way fails under AddressSanitizer.
    EXPECT_TRUE (pumpUntil ([&] { return countThreadsNamed ("OpenGL Parked") == parkedBefore + 1; }));
    EXPECT_FALSE (jobRan->load());
}

TEST (OpenGLContextWaitTest, BlockingJobsOfAContextThatIsNotCreatedAreCancelledAfterTheWait)
{
    CallLog log;
    auto top = std::make_unique<TopComponent>();
    top->setBounds (40, 40, 200, 150);
    auto manager = std::make_unique<HeldSetUpManager> (*top);
    const auto hold = manager->hold;

    auto doomed = std::make_unique<LoggingComponent> (*manager, log, "doomed");
    doomed->unregisterOnDelete = false; // its deletion queues the blocking job
    doomed->setBounds (10, 10, 20, 20);
    top->addAndMakeVisible (*doomed);

    top->addToDesktop (0);
    top->setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return hold->hasEntered(); })) << "no context set-up";
    ASSERT_FALSE (manager->isContextCreated());

    // The render thread cannot run a job until the set-up is done: both waits give up.
    const auto jobRan = std::make_shared<std::atomic<bool>> (false);
    manager->openGLContext.executeOnGLThread ([jobRan] (juce::OpenGLContext&) { *jobRan = true; }, true);
    doomed.reset();

    EXPECT_EQ (manager->getNumRegistered(), 0);
    EXPECT_FALSE (hold->isReleased());

    hold->release();
    ASSERT_TRUE (pumpUntil ([&] { return manager->created.load() == 1; }));

    // The context works on, and the cancelled jobs never ran.
    LoggingComponent later (*manager, log, "later");
    later.setBounds (40, 10, 20, 20);
    top->addAndMakeVisible (later);
    const auto target = log.count ("later:render") + 2;
    ASSERT_TRUE (pumpUntil ([&] { return log.count ("later:render") >= target; }));

    EXPECT_FALSE (jobRan->load());
    EXPECT_EQ (log.count ("doomed:init") + log.count ("doomed:release") + log.count ("doomed:render"), 0);
}
