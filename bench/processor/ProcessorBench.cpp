// Cost of the whole processor's block process per stereo frame at 48 kHz, 512-sample blocks:
// default parameters, and with the three side-chain equaliser bands powered.
#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "product/processor/SorvaneProcessor.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Converts the plain value to the parameter's 0..1 range and sets it as a host-notified change.
void setPlain(SorvaneProcessor& p, const char* id, float plain)
{
    auto* parameter = p.parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

void runProcessor(benchmark::State& state, bool bandsPowered)
{
    SorvaneProcessor processor;
    if (bandsPowered)
        for (const char* band : { "SC_Lo_powered", "SC_Mid_powered", "SC_Hi_powered" })
            setPlain(processor, band, 1.0f);
    // Called directly, ahead of preparing, rather than left to the message loop.
    processor.handleAsyncUpdate();
    // The rate and block size are set on the processor before prepareToPlay is called.
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);

    // A second of programme-like material: two detuned tones with a slow level swing.
    constexpr int sourceBlocks = 94;
    juce::AudioBuffer<float> programme(2, sourceBlocks * blockSize);
    for (int i = 0; i < programme.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        // The level swings between 0.05 and 0.55 twice a second over 110 Hz and 165 Hz tones.
        const float swing = 0.3f + 0.25f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 2.0 * t);
        programme.setSample(0, i, swing * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 110.0 * t));
        programme.setSample(1, i, swing * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 165.0 * t));
    }

    // The buffer gets as many channels as the processor's widest bus; only channels 0 and 1 carry
    // the programme.
    const int channels = juce::jmax(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    int block = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        // Clearing first means any channel past the first two starts every block silent, not with
        // the previous block's output.
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, programme, c, block * blockSize, blockSize);
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
        // Wraps after 94 blocks, repeating the one-second programme.
        block = (block + 1) % sourceBlocks;
        frames += blockSize;
    }

    // Resources are released before the counters are set, outside the timed loop.
    processor.releaseResources();
    // Rate plus invert gives elapsed / (frames × 1e-9): 512 frames in 5 µs read about 9.8 ns per
    // frame.
    state.counters["ns_per_frame"] = benchmark::Counter((double) frames * 1.0e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Audio seconds per wall second: 48000 frames in 10 ms read 100.
    state.counters["realtime_x"] = benchmark::Counter((double) frames / sampleRate, benchmark::Counter::kIsRate);
}

void BM_ProcessorDefault(benchmark::State& state) { runProcessor(state, false); }
void BM_ProcessorBandsPowered(benchmark::State& state) { runProcessor(state, true); }
} // namespace

BENCHMARK(BM_ProcessorDefault);
BENCHMARK(BM_ProcessorBandsPowered);

int main(int argc, char** argv)
{
    // JUCE's GUI support spans every benchmark, since each one builds a whole processor inside its
    // run.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
