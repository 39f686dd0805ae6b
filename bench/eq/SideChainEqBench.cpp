// Cost of the side-chain equaliser per stereo frame with all three bands powered at their
// steepest slope (96 dB/oct): a high pass, a plateau peak (16 sections) and a low pass.
#include "engine/eq/ProEqController.h"
#include "engine/eq/constants/BandParamIDs.h"
#include "tests/engine/eq/EqTestTrees.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace
{
void SideChainEqualiser(benchmark::State& state)
{
    // JUCE's GUI support stays up for the whole run, ahead of the controller and its parameter
    // trees.
    const juce::ScopedJuceInitialiser_GUI juce;
    const double sampleRate = (double) state.range(0);
    const int blockSize = (int) state.range(1);

    EqTestTrees trees;
    peq::ProEqController<float> controller { trees.params, trees.view };
    controller.writeStartingBands();

    const struct
    {
        int type;
        float freq, gain;
    } bands[] { { 4, 100.0f, 0.0f }, { 0, 700.0f, 9.0f }, { 2, 5000.0f, 0.0f } };
    // Each band's type, slope, frequency, gain and power are written to the parameter tree before
    // the processor is prepared.
    for (unsigned long b = 0; b < 3; ++b)
    {
        const auto set = [&](const char* name, float value)
        { trees.setPlain(trees.params, juce::String(peq::makeBandParamID(name, b)), value); };
        set("type", (float) bands[b].type);
        set("slope", 6.0f);
        set("freq", bands[b].freq);
        set("gain", bands[b].gain);
        set("powered", 1.0f);
    }

    auto& processor = *controller.processor;
    // Prepared only after every band parameter is written.
    processor.prepare(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::Random random(1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample(ch, i, random.nextFloat() * 0.5f - 0.25f);

    // The clock spans the whole loop, so the harness's own per-iteration cost is part of the
    // count.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // The same buffer goes through the processor again each time, so from the second pass on
        // the filters run on their own output.
        processor.process(buffer);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;

    // Example: 1000 iterations of 512 frames in 5 ms give 5e6 / 512000, about 9.8 ns per frame.
    state.counters["ns_per_frame"] = elapsed.count() / ((double) state.iterations() * blockSize);
}
} // namespace

// Each pair is sample rate, then block size.
BENCHMARK(SideChainEqualiser)->Args({ 48000, 512 })->Args({ 44100, 64 })->Args({ 192000, 512 });

BENCHMARK_MAIN();
