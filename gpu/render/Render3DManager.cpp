#include "gpu/render/Render3DManager.h"

namespace juce
{
using namespace juce::gl;

Render3DManager::Render3DManager (Component& top)
    : topComponent (top)
{
    NanoVGGraphicsContext::installOpenGLHooks();

    openGLContext.setOpenGLVersionRequired (OpenGLContext::openGL3_2);

    OpenGLPixelFormat format (8, 8, 16, 8);
    format.accumulationBufferRedBits = format.accumulationBufferGreenBits = 0;
    format.accumulationBufferBlueBits = format.accumulationBufferAlphaBits = 0;
    format.multisamplingLevel = 0;
    openGLContext.setPixelFormat (format);

    openGLContext.setRenderer (this);
    openGLContext.setContinuousRepainting (true);
    openGLContext.setComponentPaintingEnabled (true);
    openGLContext.attachTo (topComponent);

    if (SystemStats::getEnvironmentVariable ("SORVANE_LOG_FRAMES", {}).isNotEmpty())
        frameLog = std::make_unique<FrameLog> (*this);
}

void Render3DManager::FrameLog::timerCallback()
{
    std::fprintf (stderr, "sorvane-frames %llu\n", (unsigned long long) manager.getNumFramesDrawn());
    std::fflush (stderr);
}

Render3DManager::~Render3DManager()
{
    frameLog.reset();

    {
        const ScopedLock sl (entries.getLock());

        for (auto& e : entries)
            if (e.component != nullptr)
                e.component->removeComponentListener (this);
    }

    // The render thread closes the context, releasing every entry still set up.
    openGLContext.detach();
    openGLContext.setRenderer (nullptr);
}

//==============================================================================
Render3DManager::Entry* Render3DManager::findEntry (Component* component)
{
    if (component == nullptr)
        return nullptr;

    const ScopedLock sl (entries.getLock());

    for (auto& e : entries)
        if (e.component == component)
            return &e;

    return nullptr;
}

int Render3DManager::getNumRegistered() const
{
    return entries.size();
}

void Render3DManager::register3DRenderer (Component* component)
{
    auto* renderer = dynamic_cast<Renderer3D*> (component);

    if (renderer == nullptr || findEntry (component) != nullptr)
        return;

    const auto visible = topComponent.isParentOf (component) ? 1 : 0;
    entries.add ({ renderer, component, 0, visible });
    component->addComponentListener (this);
}

void Render3DManager::unregister3DRenderer (Component* component)
{
    remove (component, false);
}

void Render3DManager::componentBeingDeleted (Component& component)
{
    remove (&component, true);
}

void Render3DManager::remove (Component* component, bool callerIsBeingDeleted)
{
    auto* entry = findEntry (component);

    if (entry == nullptr)
        return;

    auto* renderer = entry->renderer;

    {
        const ScopedLock sl (visibilityLock);
        entry->visible = 0;
    }

    component->removeComponentListener (this);

    if (callerIsBeingDeleted)
    {
        // Only the Component base is left of it: no pass may call into it again. Its GPU
        // resources go with the context.
        const ScopedLock sl (entries.getLock());
        entry->component = nullptr;
    }

    // A blocking job runs after any pass already under way on the render thread; for a live
    // component it is the pass that releases it. The job is dropped when the context cannot
    // run it (not attached, or closing).
    if (openGLContext.isAttached() && (contextCreated.load() || callerIsBeingDeleted))
        openGLContext.executeOnGLThread ([this] (OpenGLContext&) { renderRegisteredRenderers (false, false); }, true);

    // Once the entry is gone no pass picks the component up; one that picked it up before (the
    // job above did not run, or the context is being set up or closed) may still be calling it.
    uint64 serial = 0;
    bool running = false;

    {
        const ScopedLock sl (entries.getLock());

        for (int i = entries.size(); --i >= 0;)
        {
            auto& e = entries.getReference (i);

            if (e.renderer == renderer)
            {
                e.component = nullptr;
                entries.remove (i);
                break;
            }
        }

        const std::scoped_lock pl (passLock);
        serial = passSerial;
        running = passRunning;
    }

    if (running)
    {
        std::unique_lock pl (passLock);
        passEnded.wait_for (pl, std::chrono::milliseconds (passWaitTimeoutMs),
                            [&] { return ! passRunning || passSerial != serial; });
    }
}

void Render3DManager::componentVisibilityChanged (Component& component)
{
    updateVisibility (component);
}

void Render3DManager::componentParentHierarchyChanged (Component& component)
{
    updateVisibility (component);
}

void Render3DManager::updateVisibility (Component& component)
{
    auto* entry = findEntry (&component);

    if (entry == nullptr)
        return;

    const ScopedLock sl (visibilityLock);
    entry->visible = (topComponent.isParentOf (&component) && component.isVisible()) ? 1 : 0;
}

bool Render3DManager::isShowingWithinTop (Component& component) const
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (c == &topComponent)
            return true;

        if (! c->isVisible())
            return false;
    }

    return false;
}

//==============================================================================
Rectangle<int> Render3DManager::pixelAreaFor (Rectangle<int> area, float scale)
{
    const auto saturate = [] (double v)
    {
        return (int) jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), v);
    };

    const auto x = (double) area.getX() * scale, y = (double) area.getY() * scale;
    const auto w = (double) area.getWidth() * scale, h = (double) area.getHeight() * scale;
    const auto left = saturate (std::floor (x)), top = saturate (std::floor (y));
    const auto right = saturate (std::ceil (x + w)), bottom = saturate (std::ceil (y + h));
    return Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}

void Render3DManager::renderRegisteredRenderers (bool closing, bool render)
{
    struct Drawn
    {
        Renderer3D* renderer;
        Component* component;
    };

    std::vector<Drawn> drawList;
    std::vector<Renderer3D*> setUpList;
    auto* g = openGLContext.nanoVGContext.get();

    const ScopeGuard passEnd { [this]
    {
        {
            const std::scoped_lock pl (passLock);
            passRunning = false;
        }

        passEnded.notify_all();
    } };

    {
        const ScopedLock entriesLock (entries.getLock());
        const ScopedLock visibleLock (visibilityLock);

        {
            const std::scoped_lock pl (passLock);
            ++passSerial;
            passRunning = true;
        }

        for (auto& e : entries)
        {
            if (e.component == nullptr)
                continue;

            auto target = closing ? 0 : e.visible;

            // Passes that render hold the message-manager lock, so the component tree can be
            // read: a component under a hidden ancestor is not showing and is not drawn.
            if (render && target != 0 && ! isShowingWithinTop (*e.component))
                target = 0;

            if (e.initialised != 0 && target != 0)
                drawList.push_back ({ e.renderer, e.component });
            else if (e.initialised == 0 && target != 0)
                setUpList.push_back (e.renderer);
            else if (e.initialised != 0 && target == 0)
                e.renderer->release3D();

            if (e.initialised != target)
                e.drawn = 0;
            else if (render && target != 0 && g != nullptr)
                e.drawn = 1;

            e.initialised = target;
        }
    }

    for (auto* r : setUpList)
        r->initialise3D();

    if (! render || drawList.empty() || g == nullptr)
        return;

    const auto scale = (float) openGLContext.getRenderingScale();

    for (auto& d : drawList)
    {
        const auto area = topComponent.getLocalArea (d.component, d.component->getLocalBounds());
        const auto pixels = pixelAreaFor (area, scale);
        const auto own = d.component->getTransform();
        const AffineTransform t (own.mat00, own.mat01, own.mat02 + (float) pixels.getX(),
                                 own.mat10, own.mat11, own.mat12 + (float) pixels.getY());

        g->saveState();
        g->clipToRectangle (pixels);
        g->addTransform (t);
        g->addTransform (AffineTransform::scale (scale));
        d.renderer->render3D();
        g->restoreState();
    }
}

//==============================================================================
void Render3DManager::newOpenGLContextCreated()
{
    contextCreated = true;

    {
        // A context that closed without its closing pass (it timed out) left entries marked as
        // set up; their GPU state died with it, so they are set up anew.
        const ScopedLock entriesLock (entries.getLock());
        const ScopedLock visibleLock (visibilityLock);

        for (auto& e : entries)
            e.initialised = 0;
    }

    renderRegisteredRenderers (false, false);
}

void Render3DManager::renderOpenGL()
{
    // The context has set the GL viewport to this area before calling the renderer.
    viewport = openGLContext.renderViewport;

    glClearColor (clearColour.getFloatRed(), clearColour.getFloatGreen(),
                  clearColour.getFloatBlue(), clearColour.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    auto* g = openGLContext.nanoVGContext.get();

    if (g != nullptr)
        g->beginFrame (viewport.getWidth(), viewport.getHeight());

    renderRegisteredRenderers (false, true);

    if (g != nullptr)
        g->endFrame();

    ++framesDrawn;
}

void Render3DManager::addDisplayPoll (DisplayPoll* poll)
{
    const ScopedLock sl (pollLock);
    polls.addIfNotAlreadyThere (poll);
}

void Render3DManager::removeDisplayPoll (DisplayPoll* poll)
{
    const ScopedLock sl (pollLock);
    polls.removeAllInstancesOf (poll);
}

void Render3DManager::wakeDisplayPolls()
{
    const ScopedLock sl (pollLock);

    for (auto* poll : polls)
        poll->wakeIfNew();
}

bool Render3DManager::needsOpenGLFrame()
{
    ++framesConsidered;

    // Before the components are asked: a poll woken now brings its values within this period.
    wakeDisplayPolls();

    const ScopedLock entriesLock (entries.getLock());

    // Only components a pass set up are asked (a render pass sets up only those showing). A
    // component becoming visible or hidden, under any ancestor, asks for a repaint of its area,
    // which brings a pass of its own.
    for (auto& e : entries)
        if (e.component != nullptr && e.initialised != 0 && (e.drawn == 0 || e.renderer->needsRender3D()))
            return true;

    return false;
}

void Render3DManager::openGLContextClosing()
{
    renderRegisteredRenderers (true, false);
    contextCreated = false;
}
} // namespace juce
