#include "eq_editor/ResponcesPanel.h"
#include "eq_editor/DisplayMaps.h"
#include "eq_widgets/ApproximatelyEqual.h"
#include "engine/eq/BandResponse.h"
#include "engine/eq/constants/BandParamIDs.h"

#include <cmath>

namespace peq
{
namespace
{
constexpr int responsePathCoordinates = 3608;
constexpr int numBands = ProEqProcessor<float>::numBands;
} // namespace

ResponcesPanel::ResponcesPanel(ProEqController<float>& c, UIBase& s)
    : juce::Thread("sum_calc"), controller(c), style(s)
{
    for (auto& buffer : buffers)
        for (auto& path : buffer.paths)
            path.preallocateSpace(responsePathCoordinates);
    for (auto& p : points)
    {
        p.setSize(2, display::numPoints);
        p.clear();
    }

    auto& params = *controller.processor->parameters;
    for (unsigned long band = 0; band < (unsigned long) numBands; ++band)
        for (auto* name : { "freq", "gain", "q" })
            listenedIDs.add(juce::String(makeBandParamID(name, band)));
    for (auto& id : listenedIDs)
        params.addParameterListener(id, this);

    startThread(juce::Thread::Priority::low);
}

ResponcesPanel::~ResponcesPanel()
{
    removeListeners();
    stopThread(threadStopTimeoutMs);
    repaintRequest.cancelPendingUpdate();
}

void ResponcesPanel::removeListeners()
{
    auto& params = *controller.processor->parameters;
    for (auto& id : listenedIDs)
        params.removeParameterListener(id, this);
    listenedIDs.clear();
}

void ResponcesPanel::resized()
{
    const auto inner = innerArea((float) getWidth(), (float) getHeight());
    innerLeft.store(inner.left);
    innerTop.store(inner.top);
    innerWidth.store(inner.width);
    innerHeight.store(inner.height);
    notify();
}

void ResponcesPanel::parameterChanged(const juce::String&, float)
{
    notify();
}

void ResponcesPanel::setMaximumDb(float db)
{
    maximumDb.store(db);
}

bool ResponcesPanel::isRoutingActive(int routing) const
{
    auto& processor = *controller.processor;
    for (int band = 0; band < numBands; ++band)
    {
        const auto& state = processor.bands[(size_t) band];
        if (state.used.load() && ! state.off.load() && processor.routing[(size_t) band].load() == routing)
            return true;
    }
    return false;
}

void ResponcesPanel::run()
{
    while (! threadShouldExit())
    {
        wait(passIntervalMs.load());
        if (threadShouldExit())
            return;
        if (runPass())
            repaintRequest.triggerAsyncUpdate();
    }
}

bool ResponcesPanel::exitRequested() const
{
    return juce::Thread::getCurrentThread() == this && threadShouldExit();
}

bool ResponcesPanel::runPass()
{
    ++passCount;
    auto& processor = *controller.processor;
    std::array<bool, numRoutings> active {};
    for (int r = 0; r < numRoutings; ++r)
        active[(size_t) r] = isRoutingActive(r);

    const float m = maximumDb.load();
    const float top = innerTop.load(), iw = innerWidth.load(), ih = innerHeight.load();
    if (m == 0.0f || ! (iw > 0.0f) || ! (ih > 0.0f))
        return false;

    bool changed = false;
    auto& sum = processor.summedResponse;
    for (int r = 0; r < numRoutings; ++r)
    {
        changed = changed || active[(size_t) r] != wasActive[(size_t) r];
        wasActive[(size_t) r] = active[(size_t) r];
        if (! active[(size_t) r])
            continue;

        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int band = 0; band < numBands; ++band)
        {
            auto& state = processor.bands[(size_t) band];
            if (processor.routing[(size_t) band].load() != r || ! state.used.load() || state.off.load())
                continue;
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
            const float x = iw * (float) i / (float) (display::numPoints - 1);
            const float y = display::yForGain(sum[(size_t) i], top, ih, m);
            if (! approximatelyEqual(x, xs[i]) || ! approximatelyEqual(y, ys[i]))
                changed = true;
            xs[i] = x;
            ys[i] = y;
            if (exitRequested())
                return false;
        }
    }

    if (! changed)
        return false;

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
    front.store(back);
    return true;
}

juce::Path ResponcesPanel::copyFrontCurve(int routing) const
{
    auto& buffer = buffers[(size_t) front.load()];
    const juce::ScopedLock sl(buffer.lock);
    return buffer.paths[(size_t) juce::jlimit(0, numRoutings - 1, routing)];
}

void ResponcesPanel::paint(juce::Graphics& g)
{
    const juce::PathStrokeType stroke(0.2f * style.getBaseSize(), juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded);
    const auto drawFrom = [&](int index)
    {
        const juce::ScopedTryLock held(buffers[(size_t) index].lock);
        if (! held.isLocked())
            return false;
        for (int r = 0; r < numRoutings; ++r)
        {
            const auto& path = buffers[(size_t) index].paths[(size_t) r];
            if (! isRoutingActive(r) || path.isEmpty())
                continue;
            g.setColour(style.getSchemeColour((size_t) (16 + r)));
            g.strokePath(path, stroke);
        }
        return true;
    };

    // The thread only writes the buffer that is not in front. If it took this one between the
    // read of the index and the lock, the other one has just been completed: draw that instead.
    const int index = front.load();
    if (! drawFrom(index))
        drawFrom(1 - index);
}
} // namespace peq
