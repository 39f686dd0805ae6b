#pragma once
// A window with a Render3DManager on a real OpenGL context, for tests that need the render
// thread. Everything waits by pumping the message loop with a bounded wait: the render passes
// need the message-manager lock.
#include "gpu/nanovg/NanoVGInternals.h"
#include "gpu/render/Render3DManager.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gputest
{
using namespace juce;

// A context coming up or a run of render passes can take a while on a software renderer, the
// more so under ThreadSanitizer on a machine whose every core is busy: the waits here allow
// thirty seconds unless they say otherwise. A wait that passes returns as soon as it is met.
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 30000)
{
    return sorvane_test::pumpUntil (done, timeoutMs);
}

// Thread-safe log of the calls the render thread makes.
struct CallLog
{
    void add (const std::string& s)
    {
        const ScopedLock sl (lock);
        calls.push_back (s);
    }

    std::vector<std::string> get() const
    {
        const ScopedLock sl (lock);
        return calls;
    }

    int count (const std::string& s) const
    {
        const ScopedLock sl (lock);
        return (int) std::count (calls.begin(), calls.end(), s);
    }

    // The log with runs of the same call folded into one.
    std::vector<std::string> folded() const
    {
        std::vector<std::string> out;

        for (auto& c : get())
            if (out.empty() || out.back() != c)
                out.push_back (c);

        return out;
    }

    CriticalSection lock;
    std::vector<std::string> calls;
};

// A GPU component that logs its calls and runs an optional drawing function in render3D.
struct LoggingComponent : Component, Renderer3D
{
    LoggingComponent (Render3DManager& m, CallLog& l, std::string n, bool registerNow = true)
        : Renderer3D (m), log (l), name (std::move (n))
    {
        setOpaque (false);

        if (registerNow)
            renderManager->register3DRenderer (this);
    }

    ~LoggingComponent() override
    {
        if (unregisterOnDelete)
            renderManager->unregister3DRenderer (this);
    }

    void initialise3D() override { log.add (name + ":init"); }
    void release3D() override { log.add (name + ":release"); }

    // With tracksChanges set it needs a pass only while `changed` is set, as a component with
    // a new value does; otherwise every pass (the default of a renderer).
    bool needsRender3D() override
    {
        return tracksChanges ? changed.load() : Renderer3D::needsRender3D();
    }

    void render3D() override
    {
        changed = false;
        log.add (name + ":render");

        if (draw == nullptr)
            return;

        if (auto* g = renderManager->openGLContext.nanoVGContext.get())
            if (g->getContext() != nullptr)
                draw (*g, g->getContext(), getWidth(), getHeight());
    }

    CallLog& log;
    std::string name;
    bool unregisterOnDelete = true;
    std::atomic<bool> tracksChanges { false }, changed { false };
    std::function<void (NanoVGGraphicsContext&, NVGcontext*, int, int)> draw;
};

// The renderer under test, with a read-back of what it drew and a record of what its render
// loop did at each frame period: checks of how soon or how often it draws count the loop's own
// steps from these records, not the time other threads take to be scheduled.
struct ProbeManager : Render3DManager
{
    using Render3DManager::Render3DManager;

    // The render thread asks whether a frame is needed without holding any lock, so the context
    // is closed while this part of the object, with its override, is still whole.
    ~ProbeManager() override { openGLContext.detach(); }

    // One time the render loop asked whether to draw: the frame period it names (the count of
    // asks so far), when the ask began and when it was answered, and the answer.
    struct Ask
    {
        uint64 period;
        double startMs, answeredMs;
        bool needed;    // a component had something new, or the window draws at every period
    };

    // One frame drawn: the period whose ask led to it, its place among the stamps (see stamp())
    // and when it began and ended.
    struct Frame
    {
        uint64 period, stamp;
        double startMs, endMs;
    };

    void newOpenGLContextCreated() override
    {
        createdWithGraphicsContext = openGLContext.nanoVGContext != nullptr;
        Render3DManager::newOpenGLContextCreated();
        ++created;
    }

    void openGLContextClosing() override
    {
        closedWithGraphicsContext = openGLContext.nanoVGContext != nullptr;
        closingThread = std::this_thread::get_id();
        Render3DManager::openGLContextClosing();
        ++closed;
    }

    // Test windows draw at every frame period, as if every component needed a frame, unless a
    // test sets drawOnlyChanges to see the passes the components ask for. The components are
    // asked either way.
    bool needsOpenGLFrame() override
    {
        const auto startMs = Time::getMillisecondCounterHiRes();
        const auto needed = Render3DManager::needsOpenGLFrame() || ! drawOnlyChanges;
        const Ask ask { getNumFramesConsidered(), startMs, Time::getMillisecondCounterHiRes(), needed };

        const ScopedLock sl (recordLock);
        asks.push_back (ask);
        return needed;
    }

    void renderOpenGL() override
    {
        // A frame draws with the message manager locked, so it never overlaps what a test does
        // on the message thread: a frame stamped after a test's stamp began drawing after it.
        const auto frameStamp = stamp();
        const auto startMs = Time::getMillisecondCounterHiRes();

        Render3DManager::renderOpenGL();

        // The render loop asked once before this pass: the count names the frame period.
        const auto period = getNumFramesConsidered();
        consideredAtLastFrame = period;

        {
            const ScopedLock sl (recordLock);
            frames.push_back ({ period, frameStamp, startMs, Time::getMillisecondCounterHiRes() });
        }

        if (readBackRequested.exchange (false))
        {
            readBack = readFrameBuffer();
            readBackDone = true;
        }
    }

    Image readFrameBuffer() const
    {
        using namespace juce::gl;
        const auto area = openGLContext.renderViewport;
        std::vector<uint8> rgba ((size_t) area.getWidth() * (size_t) area.getHeight() * 4);
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glReadPixels (0, 0, area.getWidth(), area.getHeight(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

        Image image (Image::ARGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            const auto* row = rgba.data() + (size_t) (area.getHeight() - 1 - y) * (size_t) area.getWidth() * 4;

            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt (x, y, Colour (row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]));
        }

        return image;
    }

    // A mark in the one order that frames and the message thread's changes share: frames take
    // one as they begin, a test takes one before it makes a change.
    uint64 stamp() noexcept { return ++stamps; }

    // The first frame that began after the given stamp was taken, once there is one.
    std::optional<Frame> firstFrameAfter (uint64 mark) const
    {
        const ScopedLock sl (recordLock);

        for (const auto& f : frames)
            if (f.stamp > mark)
                return f;

        return std::nullopt;
    }

    std::vector<Frame> getFrames() const
    {
        const ScopedLock sl (recordLock);
        return frames;
    }

    std::vector<Ask> getAsks() const
    {
        const ScopedLock sl (recordLock);
        return asks;
    }

    // When each frame ended, in the order they were drawn.
    std::vector<double> getPassTimes() const
    {
        std::vector<double> times;

        for (const auto& f : getFrames())
            times.push_back (f.endMs);

        return times;
    }

    std::atomic<int> created { 0 }, closed { 0 };
    std::atomic<bool> createdWithGraphicsContext { false }, closedWithGraphicsContext { false };
    std::thread::id closingThread;

    std::atomic<bool> readBackRequested { false }, readBackDone { false };
    Image readBack;

    std::atomic<uint64> consideredAtLastFrame { 0 };
    std::atomic<bool> drawOnlyChanges { false };

private:
    std::atomic<uint64> stamps { 0 };
    CriticalSection recordLock;
    std::vector<Ask> asks;
    std::vector<Frame> frames;
};

struct TopComponent : Component
{
    TopComponent() { setOpaque (false); }
};

class GpuFixture : public ::testing::Test
{
protected:
    void openWindow (int width = 200, int height = 150)
    {
        top = std::make_unique<TopComponent>();
        top->setBounds (40, 40, width, height);
        manager = std::make_unique<ProbeManager> (*top);
        top->addToDesktop (0);
        top->setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return manager->created.load() > 0; })) << "no OpenGL context";
    }

    void TearDown() override
    {
        children.clear();
        manager.reset();
        top.reset();
    }

    LoggingComponent& addChild (const std::string& name, Rectangle<int> bounds, Component* parent = nullptr)
    {
        children.push_back (std::make_unique<LoggingComponent> (*manager, log, name));
        auto& c = *children.back();
        c.setBounds (bounds);
        (parent != nullptr ? *parent : *top).addAndMakeVisible (c);
        return c;
    }

    bool waitForRenders (const std::string& name, int morePasses = 2)
    {
        const auto target = log.count (name + ":render") + morePasses;
        return pumpUntil ([&] { return log.count (name + ":render") >= target; });
    }

    Image readBack()
    {
        manager->readBackDone = false;
        manager->readBackRequested = true;

        if (! pumpUntil ([this] { return manager->readBackDone.load(); }))
            return {};

        return manager->readBack;
    }

    // The render loop has asked `periods` more times whether to draw.
    bool waitForPeriods (int periods)
    {
        const auto target = manager->getNumFramesConsidered() + (uint64) periods;
        return pumpUntil ([&] { return manager->getNumFramesConsidered() >= target; });
    }

    // No frame was drawn for the last three frame periods, once the display has sent what it
    // owes the window and the message loop has handled it: an expose or a move that a busy X
    // server sends late asks for a frame of its own. The peer's focus query is a round trip to
    // the server, whose reply comes after every event of the requests made before it.
    bool waitUntilStill()
    {
        if (auto* peer = top->getPeer())
            (void) peer->isFocused();

        sorvane_test::flushMessages();
        return pumpUntil ([this] { return manager->getNumFramesConsidered() >= manager->consideredAtLastFrame.load() + 3; });
    }

    // Once the window is still, makes a change that reaches the render loop before it returns
    // (a repaint request, a resize, a new value that a component's needsRender3D reads); true
    // when the frame for it is drawn at the latest by the first pass that asks after that: a
    // pass that asked while the change was being made may draw it already. The count starts
    // once the change has returned, so how long the message thread took to make it, or to be
    // scheduled at all, is not counted; a frame waits for the message thread's lock after its
    // ask, which adds no period either. `drawn` receives the frame.
    ::testing::AssertionResult drawsWithinOneFramePeriod (const std::function<void()>& change, ProbeManager::Frame* drawn = nullptr)
    {
        if (! waitUntilStill())
            return ::testing::AssertionFailure() << "the window never came to rest";

        const auto made = manager->stamp();
        change();
        const auto reached = manager->getNumFramesConsidered();

        std::optional<ProbeManager::Frame> frame;
        if (! pumpUntil ([&] { frame = manager->firstFrameAfter (made); return frame.has_value(); }))
            return ::testing::AssertionFailure() << "no frame drawn";

        if (drawn != nullptr)
            *drawn = *frame;

        if (frame->period > reached + 1)
            return ::testing::AssertionFailure() << "drawn " << (frame->period - reached) << " frame periods after the change reached the render loop";

        return ::testing::AssertionSuccess();
    }

    // Once the window is still, makes a change; true when no frame is drawn for the next six
    // frame periods.
    ::testing::AssertionResult drawsNothingFor (const std::function<void()>& change)
    {
        if (! waitUntilStill())
            return ::testing::AssertionFailure() << "the window never came to rest";

        const auto made = manager->stamp();
        change();
        const auto reached = manager->getNumFramesConsidered();

        if (! waitForPeriods (6))
            return ::testing::AssertionFailure() << "the render loop stopped asking";

        if (const auto frame = manager->firstFrameAfter (made))
        {
            const auto asks = manager->getAsks();
            const auto ask = std::find_if (asks.begin(), asks.end(), [&] (const auto& a) { return a.period == frame->period; });
            return ::testing::AssertionFailure() << "a frame drawn at the render loop's period " << (frame->period - reached) << " after the change, "
                                                 << (ask != asks.end() && ask->needed ? "asked for by a component" : "asked for by a repaint, a resize or a job");
        }

        return ::testing::AssertionSuccess();
    }

    // Waits until the render loop has asked after `last`, so the passes of every period up to
    // `last` have ended; true when each period from `first` to `last` for which `counts` holds
    // drew a frame of its own. `counts` sees the render loop's ask of that period.
    ::testing::AssertionResult drawsAtEveryPeriod (uint64 first, uint64 last,
                                                   const std::function<bool (const ProbeManager::Ask&)>& counts = {})
    {
        if (! pumpUntil ([&] { return manager->getNumFramesConsidered() > last; }))
            return ::testing::AssertionFailure() << "the render loop stopped asking";

        std::vector<uint64> drawnPeriods;
        for (const auto& f : manager->getFrames())
            drawnPeriods.push_back (f.period);

        std::string missed;
        for (const auto& ask : manager->getAsks())
            if (ask.period >= first && ask.period <= last && (counts == nullptr || counts (ask))
                && std::find (drawnPeriods.begin(), drawnPeriods.end(), ask.period) == drawnPeriods.end())
                missed += " " + std::to_string (ask.period - first + 1);

        if (! missed.empty())
            return ::testing::AssertionFailure() << "no frame drawn at period" << missed << " of " << (last - first + 1);

        return ::testing::AssertionSuccess();
    }

    // Runs a function inside a component's render3D and waits for it.
    void runInFrame (LoggingComponent& c, std::function<void (NanoVGGraphicsContext&, NVGcontext*)> fn)
    {
        std::atomic<bool> done { false };
        c.draw = [&] (NanoVGGraphicsContext& g, NVGcontext* ctx, int, int)
        {
            if (! done)
                fn (g, ctx);

            done = true;
        };

        ASSERT_TRUE (pumpUntil ([&] { return done.load(); }));
        c.draw = nullptr;
        pumpUntil ([&] { return true; }, 0);
    }

    CallLog log;
    std::unique_ptr<TopComponent> top;
    std::unique_ptr<ProbeManager> manager;
    std::vector<std::unique_ptr<LoggingComponent>> children;
};
} // namespace gputest
