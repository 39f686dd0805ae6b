// Cost of the compressor engine per stereo frame at 48 kHz with 512-sample blocks: both
// detectors (or the single mid/side detector) working, detector high-pass and low-pass on.
#include <benchmark/benchmark.h>

#include "engine/compressor/CompressorEngine.h"

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// 94 blocks of 512 samples make 48128 samples, about 1.003 s at 48 kHz, before the programme
// repeats.
constexpr int sourceBlocks = 94;  // about one second of programme material

// A stereo test programme: two detuned tones under noise with a slow amplitude swing, so the
// detectors keep moving between attack and release.
juce::AudioBuffer<float> makeProgramme()
{
    juce::AudioBuffer<float> programme (2, blockSize * sourceBlocks);
    juce::Random random (1234);
    for (int i = 0; i < programme.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        // The swing moves between 0.05 and 0.95 three times a second, and the noise adds at most
        // ±0.05, so samples stay within about ±1.0.
        const double swing = 0.5 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * 3.0 * t);
        // A fixed seed gives every run the same programme; left and right take turns drawing from
        // the one generator.
        const float l = (float) (swing * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)) + 0.1f * (random.nextFloat() - 0.5f);
        const float r = (float) (swing * std::sin (juce::MathConstants<double>::twoPi * 331.0 * t)) + 0.1f * (random.nextFloat() - 0.5f);
        programme.setSample (0, i, l);
        programme.setSample (1, i, r);
    }
    return programme;
}

void runEngine (benchmark::State& state, int mode)
{
    CompressorEngine engine;
    engine.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    engine.setThreshold (-24.0f);
    engine.setRatio (4.0f);
    engine.setKneeWidth (12.0f);
    engine.setRange (40.0f);
    engine.setAutoMakeUp (true);
    engine.setSideChainMode (mode);
    engine.setChannelLink (0.5f);
    engine.setDetectorHighPass (80.0);
    engine.setDetectorLowPass (12000.0);
    // Both detectors get 5 ms attack and 120 ms release, whichever side-chain mode the run uses.
    for (auto* d : { engine.detectorLeft.get(), engine.detectorRight.get() })
    {
        d->setAttackTime (0.005);
        d->setReleaseTime (0.120);
    }

    const auto programme = makeProgramme();
    // Both buffers are refilled from the programme on every pass, so the engine never works on its
    // own earlier output.
    juce::AudioBuffer<float> main (2, blockSize), side (2, blockSize);
    int block = 0;
    std::int64_t frames = 0;

    for (auto _ : state)
    {
        const int start = block * blockSize;
        for (int c = 0; c < 2; ++c)
        {
            main.copyFrom (c, 0, programme, c, start, blockSize);
            side.copyFrom (c, 0, programme, c, start, blockSize);
        }
        engine.process (main, side);
        benchmark::DoNotOptimize (main.getReadPointer (0));
        benchmark::ClobberMemory();
        // Wraps after 94 blocks, so the one-second programme loops for as long as the benchmark
        // runs.
        block = (block + 1) % sourceBlocks;
        frames += blockSize;
    }

    // A rate counter divides by the elapsed seconds and kInvert turns that upside down, which
    // gives elapsed / (frames × 1e-9) = ns per frame; 512 frames in 5 µs read about 9.8.
    state.counters["ns_per_frame"] = benchmark::Counter ((double) frames * 1.0e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio processed per second of run time: 48000 frames in 10 ms read 100.
    state.counters["realtime_x"] = benchmark::Counter ((double) frames / sampleRate, benchmark::Counter::kIsRate);
}

// Each mode gets its own freshly prepared engine through runEngine.
void BM_CompressorStereo (benchmark::State& state) { runEngine (state, CompressorEngine::stereo); }
void BM_CompressorMidToSide (benchmark::State& state) { runEngine (state, CompressorEngine::midToSide); }
} // namespace

BENCHMARK (BM_CompressorStereo);
BENCHMARK (BM_CompressorMidToSide);

BENCHMARK_MAIN();
