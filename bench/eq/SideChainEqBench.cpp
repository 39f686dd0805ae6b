// Cost of the side-chain equaliser per stereo frame with all three bands powered at their
// steepest slope (96 dB/oct): a high pass, a plateau peak (16 sections) and a low pass.
#include "engine/eq/ProEqController.h"
#include "engine/eq/constants/EqViewParameters.h"
#include "product/processor/band_params/BandParameters.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include "plugin_core/processor/NullAudioProcessor.h"

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout bandLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (auto& p : createSideChainBandParameters())
        layout.add(std::move(p));
    return layout;
}

juce::AudioProcessorValueTreeState::ParameterLayout viewLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    auto params = peq::addEqPanelParameters();
    for (auto& p : params)
        layout.add(std::move(p));
    return layout;
}

void setPlain(juce::AudioProcessorValueTreeState& tree, const std::string& id, float value)
{
    auto* p = tree.getParameter(juce::String(id));
    p->setValueNotifyingHost(p->convertTo0to1(value));
}

void SideChainEqualiser(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const double sampleRate = (double) state.range(0);
    const int blockSize = (int) state.range(1);

    cmn::NullAudioProcessor bandOwner, viewOwner;
    juce::AudioProcessorValueTreeState params { bandOwner, nullptr, "params", bandLayout() };
    juce::AudioProcessorValueTreeState view { viewOwner, nullptr, "otherState", viewLayout() };
    peq::ProEqController<float> controller { params, view };
    controller.writeStartingBands();

    const struct
    {
        int type;
        float freq, gain;
    } bands[] { { 4, 100.0f, 0.0f }, { 0, 700.0f, 9.0f }, { 2, 5000.0f, 0.0f } };
    for (unsigned long b = 0; b < 3; ++b)
    {
        setPlain(params, makeBandParamID("type", b), (float) bands[b].type);
        setPlain(params, makeBandParamID("slope", b), 6.0f);
        setPlain(params, makeBandParamID("freq", b), bands[b].freq);
        setPlain(params, makeBandParamID("gain", b), bands[b].gain);
        setPlain(params, makeBandParamID("powered", b), 1.0f);
    }

    auto& processor = *controller.processor;
    processor.prepare(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::Random random(1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample(ch, i, random.nextFloat() * 0.5f - 0.25f);

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        processor.process(buffer);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;

    state.counters["ns_per_frame"] = elapsed.count() / ((double) state.iterations() * blockSize);
}
} // namespace

BENCHMARK(SideChainEqualiser)->Args({ 48000, 512 })->Args({ 44100, 64 })->Args({ 192000, 512 });

BENCHMARK_MAIN();
