#pragma once

namespace juce
{
class Render3DManager;

/*  A component drawn on the GPU by a Render3DManager. Implementers derive from both Component
    and this, register with the manager in their constructor and unregister as the first step of
    their destructor. All three calls come on the render thread with the context current:
    create GPU resources in initialise3D, free them in release3D and draw in render3D in local
    coordinates (0..width, 0..height) through the manager's NanoVG graphics context.
    Every pass draws every showing component; needsRender3D tells whether a pass is needed.
*/
class Renderer3D
{
public:
    explicit Renderer3D (Render3DManager& manager) : renderManager (&manager) {}
    virtual ~Renderer3D() = default;

    virtual void initialise3D() = 0;
    virtual void render3D() = 0;
    virtual void release3D() = 0;

    /*  Render thread, before each pass and under the manager's lock (the component is not
        unregistered meanwhile), without the message manager locked: whether render3D would now
        draw anything different from what it drew in the last pass. A pass is skipped when no
        component needs one and nothing else changed on screen. Keep it quick; the default
        draws every pass.
    */
    virtual bool needsRender3D() { return true; }

    Render3DManager* renderManager;
};
} // namespace juce
