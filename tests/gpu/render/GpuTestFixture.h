#pragma once
// A window with a Render3DManager on a real OpenGL context, for tests that need the render
// thread. Everything waits by pumping the message loop with a bounded wait: the render passes
// need the message-manager lock.
#include "gpu/nanovg/NanoVGInternals.h"
#include "gpu/render/Render3DManager.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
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

// The renderer under test, with a read-back of what it drew and a record of its passes.
struct ProbeManager : Render3DManager
{
    using Render3DManager::Render3DManager;

    // The render thread asks whether a frame is needed without holding any lock, so the context
    // is closed while this part of the object, with its override, is still whole.
    ~ProbeManager() override { openGLContext.detach(); }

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
        return Render3DManager::needsOpenGLFrame() || ! drawOnlyChanges;
    }

    void renderOpenGL() override
    {
        Render3DManager::renderOpenGL();

        {
            const ScopedLock sl (passLock);
            passTimes.push_back (Time::getMillisecondCounterHiRes());
        }

        // The render loop asked once before this pass: the count names the frame period.
        consideredAtLastFrame = getNumFramesConsidered();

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

    std::vector<double> getPassTimes() const
    {
        const ScopedLock sl (passLock);
        return passTimes;
    }

    std::atomic<int> created { 0 }, closed { 0 };
    std::atomic<bool> createdWithGraphicsContext { false }, closedWithGraphicsContext { false };
    std::thread::id closingThread;

    std::atomic<bool> readBackRequested { false }, readBackDone { false };
    Image readBack;

    CriticalSection passLock;
    std::vector<double> passTimes;
    std::atomic<uint64> consideredAtLastFrame { 0 };
    std::atomic<bool> drawOnlyChanges { false };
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

    // No frame was drawn for the last three frame periods.
    bool waitUntilStill()
    {
        return pumpUntil ([this] { return manager->getNumFramesConsidered() >= manager->consideredAtLastFrame.load() + 3; });
    }

    // Once the window is still, makes a change; true when a frame is drawn for it at the
    // latest the second time the render loop asks (it may have been asking during the change).
    ::testing::AssertionResult drawsWithinOneFramePeriod (const std::function<void()>& change)
    {
        if (! waitUntilStill())
            return ::testing::AssertionFailure() << "the window never came to rest";

        const auto before = manager->getNumFramesDrawn();
        const auto asked = manager->getNumFramesConsidered();
        change();

        if (! pumpUntil ([&] { return manager->getNumFramesDrawn() > before; }))
            return ::testing::AssertionFailure() << "no frame drawn";

        if (manager->consideredAtLastFrame.load() > asked + 2)
            return ::testing::AssertionFailure() << "drawn " << (manager->consideredAtLastFrame.load() - asked) << " frame periods later";

        return ::testing::AssertionSuccess();
    }

    // Once the window is still, makes a change; true when no frame is drawn for the next six
    // frame periods.
    ::testing::AssertionResult drawsNothingFor (const std::function<void()>& change)
    {
        if (! waitUntilStill())
            return ::testing::AssertionFailure() << "the window never came to rest";

        const auto before = manager->getNumFramesDrawn();
        change();

        if (! waitForPeriods (6))
            return ::testing::AssertionFailure() << "the render loop stopped asking";

        if (manager->getNumFramesDrawn() != before)
            return ::testing::AssertionFailure() << (manager->getNumFramesDrawn() - before) << " frames drawn";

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
