// Render-thread CPU time per pass for a frame of typical meter content, drawn by the component
// renderer into a window under whatever OpenGL the display offers (Mesa under Xvfb in CI).
#include "gpu/render/Render3DManager.h"
#include "tests/support/MessagePump.h"

#include <benchmark/benchmark.h>
#include <nanovg.h>

#include <ctime>

namespace
{
using namespace juce;

double threadCpuNs()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec * 1e9 + (double) ts.tv_nsec;
}

// Two level bars, a 400-point spectrum curve and an 800-point filled path.
struct MeterContent : Component, Renderer3D
{
    explicit MeterContent (Render3DManager& m) : Renderer3D (m)
    {
        Random random (42);

        for (auto& v : spectrum)
            v = random.nextFloat();

        for (auto& v : history)
            v = random.nextFloat();

        renderManager->register3DRenderer (this);
    }

    ~MeterContent() override { renderManager->unregister3DRenderer (this); }

    void initialise3D() override {}
    void release3D() override {}

    void render3D() override
    {
        auto* g = renderManager->openGLContext.nanoVGContext.get();
        auto* vg = g != nullptr ? g->getContext() : nullptr;

        if (vg == nullptr)
            return;

        const auto w = (float) getWidth(), h = (float) getHeight();
        ++frame;

        for (int bar = 0; bar < 2; ++bar)
        {
            const auto level = 0.5f + 0.4f * std::sin ((float) (frame + bar * 7) * 0.1f);
            const auto x = 10.0f + (float) bar * 20.0f;
            nvgBeginPath (vg);
            nvgRect (vg, x, h * (1.0f - level), 14.0f, h * level);
            nvgFillPaint (vg, nvgLinearGradient (vg, 0, h, 0, 0, nvgRGBA (0x3e, 0x82, 0xa6, 255), nvgRGBA (0xff, 0xcc, 0x02, 255)));
            nvgFill (vg);
        }

        nvgBeginPath (vg);
        nvgMoveTo (vg, 60.0f, h);

        for (size_t i = 0; i < history.size(); ++i)
            nvgLineTo (vg, 60.0f + (w - 70.0f) * (float) i / (float) (history.size() - 1),
                       h * (1.0f - 0.5f * history[(i + (size_t) frame) % history.size()]));

        nvgLineTo (vg, w - 10.0f, h);
        nvgClosePath (vg);
        nvgFillColor (vg, nvgRGBA (0x3e, 0x82, 0xa6, 0x40));
        nvgFill (vg);

        nvgBeginPath (vg);

        for (size_t i = 0; i < spectrum.size(); ++i)
        {
            const auto x = 60.0f + (w - 70.0f) * (float) i / (float) (spectrum.size() - 1);
            const auto y = h * (1.0f - 0.8f * spectrum[(i + (size_t) frame) % spectrum.size()]);

            if (i == 0)
                nvgMoveTo (vg, x, y);
            else
                nvgLineTo (vg, x, y);
        }

        nvgStrokeColor (vg, nvgRGBA (0xff, 0xcc, 0x02, 255));
        nvgStrokeWidth (vg, 1.5f);
        nvgStroke (vg);
    }

    std::array<float, 400> spectrum {};
    std::array<float, 800> history {};
    int frame = 0;
};

struct TimedManager : Render3DManager
{
    using Render3DManager::Render3DManager;

    // The context is closed before this part of the object goes: the render thread may call
    // into the renderer without a lock until then.
    ~TimedManager() override { openGLContext.detach(); }

    void renderOpenGL() override
    {
        const auto start = threadCpuNs();
        Render3DManager::renderOpenGL();
        cpuNs += (int64) (threadCpuNs() - start);
        ++passes;
    }

    std::atomic<int64> cpuNs { 0 };
    std::atomic<int> passes { 0 };
};

using sorvane_test::pumpUntil;

void BM_MeterFrame (benchmark::State& state)
{
    Component top;
    top.setBounds (40, 40, 600, 300);
    TimedManager manager (top);
    MeterContent content (manager);
    content.setBounds (top.getLocalBounds());
    top.addAndMakeVisible (content);
    top.addToDesktop (0);
    top.setVisible (true);

    // Let the context come up and the content be set up.
    if (! pumpUntil ([&] { return manager.passes.load() >= 5; }, 10000))
    {
        state.SkipWithError ("no OpenGL context");
        return;
    }

    double totalNs = 0.0;
    int totalPasses = 0;

    for (auto _ : state)
    {
        const auto passesBefore = manager.passes.load();
        const auto nsBefore = manager.cpuNs.load();
        pumpUntil ([&] { return manager.passes.load() > passesBefore; }, 2000);
        const auto ns = (double) (manager.cpuNs.load() - nsBefore);
        const auto passes = manager.passes.load() - passesBefore;
        state.SetIterationTime (ns * 1e-9 / jmax (1, passes));
        totalNs += ns;
        totalPasses += passes;
    }

    state.counters["ns_per_frame"] = totalPasses > 0 ? totalNs / totalPasses : 0.0;
    top.removeFromDesktop();
}

// A fixed number of passes: each one takes a frame period of wall time, however cheap it is.
BENCHMARK (BM_MeterFrame)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (120);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
