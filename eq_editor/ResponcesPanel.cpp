/*
 * Draws the summed band responses, one curve per routing, computed off the message thread. resized
 * and bandChanged publish the plotting area and wake "sum_calc". The thread otherwise runs a pass
 * every passIntervalMs. A pass sums the responses of the active bands into points, checks whether
 * anything moved, rebuilds the paths in the back buffer under its lock, then makes that buffer the
 * front one and asks for an async repaint. paint only tries the buffer locks, so it never waits
 * for the thread. Sums is shared, so the thread can end after the layer has gone.
 */
#include "eq_editor/ResponcesPanel.h"
#include "eq_editor/DisplayMaps.h"
#include "eq_widgets/ApproximatelyEqual.h"
#include "engine/eq/BandResponse.h"
#include "engine/threads/WorkerStop.h"

#include <cmath>
#include <utility>

namespace peq
{
namespace
{
// Reserved in every path up front, so building a curve on the thread does not grow it.
constexpr int responsePathCoordinates = 3608;
constexpr int numBands = ProEqProcessor<float>::numBands;
} // namespace

// The thread and its data: the layer publishes its size and range here, the thread reads the
// bands' processing filters and writes the curves into the back buffer.
struct ResponcesPanel::Sums : cmn::WorkerThread
{
    explicit Sums(std::shared_ptr<BandSet> b) : cmn::WorkerThread("sum_calc"), bandSet(std::move(b))
    {
        for (auto& buffer : buffers)
            for (auto& path : buffer.paths)
                path.preallocateSpace(responsePathCoordinates);
        for (auto& pts : points)
        {
            // Channel 0 holds the x coordinates and channel 1 the y coordinates, both zeroed to
            // start.
            pts.setSize(2, display::numPoints);
            pts.clear();
        }
    }

    struct Buffer
    {
        juce::CriticalSection lock;
        std::array<juce::Path, numRoutings> paths;
    };

    void work() override
    {
        while (! threadShouldExit())
        {
            // notify ends the wait early. The exit check afterwards keeps a stop from running one
            // more pass.
            wait(passIntervalMs.load());
            if (threadShouldExit())
                return;
            if (runPass())
                requestRepaint();
        }
    }

    void requestRepaint()
    {
        // Shares its mutex with detachOwner: once detachOwner returns, no call reaches the layer's
        // updater.
        const std::scoped_lock lock { ownerLock };
        if (repaint != nullptr)
            repaint->triggerAsyncUpdate();
    }

    // Message thread: the layer goes; no repaint is asked of it any more.
    void detachOwner()
    {
        const std::scoped_lock lock { ownerLock };
        repaint = nullptr;
    }

    // Whether the calling thread is "sum_calc" and has been asked to stop.
    bool exitRequested() const { return juce::Thread::getCurrentThread() == this && threadShouldExit(); }

    // Reads only atomics of the band set, so both the thread and paint call it.
    bool isRoutingActive(int routing) const
    {
        for (int band = 0; band < numBands; ++band)
        {
            const auto& state = bandSet->states[(size_t) band];
            if (state.used.load() && ! state.off.load() && bandSet->routing[(size_t) band].load() == routing)
                return true;
        }
        return false;
    }

    bool runPass();

    const std::shared_ptr<BandSet> bandSet;
    std::mutex ownerLock;
    juce::AsyncUpdater* repaint = nullptr;

    // Zero means no range has been set yet, and passes then do nothing.
    std::atomic<float> maximumDb { 0.0f };
    std::atomic<float> innerLeft { 0.0f }, innerTop { 0.0f }, innerWidth { 0.0f }, innerHeight { 0.0f };

    std::array<Buffer, 2> buffers;
    // Index of the buffer paint reads; the thread writes only the other one.
    std::atomic<int> front { 0 };

    // Thread only.
    std::array<float, display::numPoints> summedResponse {};
    std::array<juce::AudioBuffer<float>, numRoutings> points;
    // Activity from the last pass; any change in it alone forces a publish.
    std::array<bool, numRoutings> wasActive {};
    // Keeps an inactive routing's points from being zeroed again on every pass.
    std::array<bool, numRoutings> pointsCleared {};
    // Set while a pass runs and left set when it is stopped half-way: the points and activity
    // above may then be newer than the curves in front, so the next pass publishes whatever it
    // finds, changed or not.
    bool unpublished = false;

    // Counts every call, including those that return early.
    std::atomic<int> passCount { 0 };
};

ResponcesPanel::ResponcesPanel(ProEqController<float>& c, UIBase& s)
    : controller(c), style(s), sums(std::make_shared<Sums>(c.processor->bandSet))
{
    // The updater is triggered from the thread but repaints on the message thread.
    sums->repaint = &repaintRequest;
    controller.processor->addBandListener(this);
    sums->startThread(juce::Thread::Priority::low);
}

ResponcesPanel::~ResponcesPanel()
{
    // Teardown runs in order: band notifications stop, a running pass can no longer ask for a
    // repaint, the layer drops its share of Sums, and an update already queued is cancelled.
    controller.processor->removeBandListener(this);
    sums->detachOwner();
    cmn::letGoOfWorker(sums);
    repaintRequest.cancelPendingUpdate();
}

void ResponcesPanel::resized()
{
    // The four values are stored one by one, so a pass may read a mix of old and new. The notify
    // then wakes it for a pass that sees all four.
    const auto inner = innerArea((float) getWidth(), (float) getHeight());
    sums->innerLeft.store(inner.left);
    sums->innerTop.store(inner.top);
    sums->innerWidth.store(inner.width);
    sums->innerHeight.store(inner.height);
    sums->notify();
}

void ResponcesPanel::bandChanged(int, const juce::String& name)
{
    // Changes of "used", "powered", "type" and "slope" are drawn by the next timed pass.
    if (name == "freq" || name == "gain" || name == "q")
        sums->notify();
}

void ResponcesPanel::setMaximumDb(float db)
{
    sums->maximumDb.store(db);
}

float ResponcesPanel::getMaximumDb() const noexcept
{
    return sums->maximumDb.load();
}

bool ResponcesPanel::isRoutingActive(int routing) const
{
    return sums->isRoutingActive(routing);
}

bool ResponcesPanel::isThreadRunning() const
{
    return sums->isThreadRunning();
}

bool ResponcesPanel::stopThread(int timeoutMs)
{
    return cmn::stopWorkerWithin(*sums, timeoutMs);
}

int ResponcesPanel::getPassCount() const noexcept
{
    return sums->passCount.load();
}

bool ResponcesPanel::runPass()
{
    return sums->runPass();
}

bool ResponcesPanel::Sums::runPass()
{
    // Counted before any early return.
    ++passCount;
    auto& eq = *bandSet;
    // Taken once per pass, so summing and path building agree on which routings are drawn.
    std::array<bool, numRoutings> active {};
    for (int r = 0; r < numRoutings; ++r)
        active[(size_t) r] = isRoutingActive(r);

    const float m = maximumDb.load();
    const float top = innerTop.load(), iw = innerWidth.load(), ih = innerHeight.load();
    // Returns before touching the buffers, so the front curves stay as they were, for example
    // before the first setMaximumDb.
    if (m == 0.0f || ! (iw > 0.0f) || ! (ih > 0.0f))
        return false;

    // Returns the previous flag: a pass stopped half-way makes this one start as changed.
    bool changed = std::exchange(unpublished, true);
    auto& sum = summedResponse;
    for (int r = 0; r < numRoutings; ++r)
    {
        changed = changed || active[(size_t) r] != wasActive[(size_t) r];
        wasActive[(size_t) r] = active[(size_t) r];
        if (! active[(size_t) r])
            continue;

        // The sum is reset for each routing, and only bands of that routing add their responses
        // point by point.
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int band = 0; band < numBands; ++band)
        {
            auto& state = eq.states[(size_t) band];
            if (eq.routing[(size_t) band].load() != r || ! state.used.load() || state.off.load())
                continue;
            // Refreshes the band's response and reads it under its read lock.
            computeBandResponse(state.audioFilter);
            const juce::ScopedReadLock responseGuard(state.audioFilter.responseLock);
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += state.audioFilter.response[i];
        }

        float* xs = points[(size_t) r].getWritePointer(0);
        float* ys = points[(size_t) r].getWritePointer(1);
        pointsCleared[(size_t) r] = false;
        for (int i = 0; i < display::numPoints; ++i)
        {
            // Points are spread evenly from 0 at the first index to the inner width at the last.
            const float x = iw * (float) i / (float) (display::numPoints - 1);
            const float y = display::yForGain(sum[(size_t) i], top, ih, m);
            // Any point that moved beyond float tolerance marks the pass as changed.
            if (! approximatelyEqual(x, xs[i]) || ! approximatelyEqual(y, ys[i]))
                changed = true;
            xs[i] = x;
            ys[i] = y;
            // Stopping here leaves unpublished set, so the next pass publishes.
            if (exitRequested())
                return false;
        }
    }

    if (! changed)
    {
        unpublished = false;
        return false;
    }

    // The back buffer is never the one paint reads from the front index, though paint may still
    // hold its lock briefly.
    const int back = 1 - front.load();
    {
        auto& buffer = buffers[(size_t) back];
        const juce::ScopedLock sl(buffer.lock);
        for (int r = 0; r < numRoutings; ++r)
        {
            auto& path = buffer.paths[(size_t) r];
            path.clear();
            if (! active[(size_t) r])
            {
                // An inactive routing gets an empty path; its points are zeroed once and then kept
                // zero.
                if (! pointsCleared[(size_t) r])
                {
                    points[(size_t) r].clear();
                    pointsCleared[(size_t) r] = true;
                }
                continue;
            }

            const float* xs = points[(size_t) r].getReadPointer(0);
            const float* ys = points[(size_t) r].getReadPointer(1);
            float last = ys[0];
            path.startNewSubPath(xs[0], last);
            for (int i = 1; i < display::numPoints; ++i)
            {
                // A point is kept only when it moved at least 0.125 from the last kept point, or
                // is the last one. For example, from y 10.0, the points 10.05 and 10.1 are skipped
                // and 10.2 is kept.
                if (std::abs(ys[i] - last) >= 0.125f || i == display::numPoints - 1)
                {
                    path.lineTo(xs[i], ys[i]);
                    last = ys[i];
                }
                if (exitRequested())
                    return false;
            }
        }
    }
    // The swap happens after the lock is released, so paint sees only complete buffers.
    front.store(back);
    unpublished = false;
    return true;
}

juce::Path ResponcesPanel::copyFrontCurve(int routing) const
{
    // Unlike paint, this waits for the lock. The routing is clamped, so 7 reads routing 4 and -1
    // reads routing 0.
    auto& buffer = sums->buffers[(size_t) sums->front.load()];
    const juce::ScopedLock sl(buffer.lock);
    return buffer.paths[(size_t) juce::jlimit(0, numRoutings - 1, routing)];
}

void ResponcesPanel::paint(juce::Graphics& g)
{
    const juce::PathStrokeType stroke(0.2f * style.getBaseSize(), juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded);
    const auto drawFrom = [&](int index)
    {
        // A buffer the thread holds is skipped rather than waited for.
        const juce::ScopedTryLock held(sums->buffers[(size_t) index].lock);
        if (! held.isLocked())
            return false;
        for (int r = 0; r < numRoutings; ++r)
        {
            const auto& path = sums->buffers[(size_t) index].paths[(size_t) r];
            if (! isRoutingActive(r) || path.isEmpty())
                continue;
            // Routings 0 to 4 use scheme colours 16 to 20.
            g.setColour(style.getSchemeColour((size_t) (16 + r)));
            g.strokePath(path, stroke);
        }
        return true;
    };

    // The thread only writes the buffer that is not in front. If it took this one between the
    // read of the index and the lock, the other one has just been completed: draw that instead.
    const int index = sums->front.load();
    if (! drawFrom(index))
        drawFrom(1 - index);
}
} // namespace peq
