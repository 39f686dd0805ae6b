#pragma once
#include <JuceHeader.h>

#include <condition_variable>
#include <mutex>

#include "gpu/render/DisplayPoll.h"
#include "gpu/render/NanoVGGraphicsContext.h"
#include "gpu/render/Renderer3D.h"

namespace juce
{
/*  Owns the OpenGL context of a top component and draws the registered Renderer3D components
    into one NanoVG frame per render pass: the view is cleared, every showing component that
    was set up in an earlier pass is drawn clipped and transformed to its own area, and the
    normally painted components are composited over it by JUCE.

    Each entry moves between (initialised, visible) states: initialise3D runs in the pass after
    it becomes visible, render3D from the pass after that, release3D when it is hidden,
    unregistered or the context closes. Lock order: entries lock, then visibilityLock, then
    passLock.

    The context polls at the frame rate and skips a pass (nothing made current, drawn or
    swapped) unless a component asked for a repaint, a job is queued, or needsOpenGLFrame says
    a showing component has something new to draw (Renderer3D::needsRender3D). The same check
    wakes the resting display polls (DisplayPoll) whose sources have new values.
*/
class Render3DManager : public ComponentListener,
                        public OpenGLRenderer
{
public:
    explicit Render3DManager (Component& topComponent);
    ~Render3DManager() override;

    void register3DRenderer (Component* component);
    void unregister3DRenderer (Component* component);

    void componentVisibilityChanged (Component&) override;
    void componentParentHierarchyChanged (Component&) override;
    void componentBeingDeleted (Component&) override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    bool needsOpenGLFrame() override;

    // The smallest pixel rectangle holding a logical area at the given scale.
    static Rectangle<int> pixelAreaFor (Rectangle<int> area, float scale);

    int getNumRegistered() const;
    bool isContextCreated() const noexcept { return contextCreated.load(); }

    // Frames drawn since the context was attached (render passes that cleared and drew).
    uint64 getNumFramesDrawn() const noexcept { return framesDrawn.load(); }
    // Times the paced render loop asked whether to draw: one for each frame period it ran.
    uint64 getNumFramesConsidered() const noexcept { return framesConsidered.load(); }

    // The polls the render thread watches while they rest; a poll adds and removes itself.
    void addDisplayPoll (DisplayPoll*);
    void removeDisplayPoll (DisplayPoll*);
    CriticalSection& getDisplayPollLock() noexcept { return pollLock; }

    // Render thread (also called by needsOpenGLFrame): wakes every resting poll with news.
    void wakeDisplayPolls();

    // How long unregistering waits at most for a pass that may still be using the component.
    static constexpr int passWaitTimeoutMs = 5000;

    OpenGLContext openGLContext;

private:
    struct Entry
    {
        Renderer3D* renderer = nullptr;
        Component* component = nullptr;
        int initialised = 0;
        int visible = 0;
        int drawn = 0;      // drawn by a pass since it was last set up
    };

    void updateVisibility (Component&);
    void remove (Component*, bool callerIsBeingDeleted);
    void renderRegisteredRenderers (bool closing, bool render);
    Entry* findEntry (Component*);
    bool isShowingWithinTop (Component&) const;

    // With SORVANE_LOG_FRAMES set in the environment, the count of frames drawn goes to stderr
    // once a second ("sorvane-frames <count>"), for measuring what the editor costs.
    struct FrameLog : private Timer
    {
        explicit FrameLog (const Render3DManager& m) : manager (m) { startTimer (1000); }
        void timerCallback() override;
        const Render3DManager& manager;
    };

    std::atomic<bool> contextCreated { false };
    std::atomic<uint64> framesDrawn { 0 }, framesConsidered { 0 };

    // A pass of renderRegisteredRenderers calls components it picked under the entries lock
    // after letting go of it; unregistering waits for such a pass (see remove).
    std::mutex passLock;
    std::condition_variable passEnded;
    uint64 passSerial = 0;
    bool passRunning = false;
    std::unique_ptr<FrameLog> frameLog;
    Rectangle<int> viewport;
    Component& topComponent;
    CriticalSection visibilityLock;
    CriticalSection pollLock;
    Array<DisplayPoll*> polls;   // guarded by pollLock
    Array<Entry, CriticalSection> entries;
    Colour clearColour { Colours::darkgrey };

    JUCE_DECLARE_NON_COPYABLE (Render3DManager)
};
} // namespace juce
