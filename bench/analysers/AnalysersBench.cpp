// Cost of the analysers and meters: what the audio thread pays per stereo frame to feed all of
// them (with their worker threads running), and how much of one core the analysis work takes
// at 48 kHz when every spectrum and the conflict view are shown.
#include <benchmark/benchmark.h>
#include <JuceHeader.h>

#include "controls/level/FftAnalyser.h"
#include "controls/level/LevelMeasurer.h"
#include "engine/analysers/ConflictAnalyzer.h"
#include "engine/analysers/PrePostFFTAnalyzer.h"
#include "engine/meters/GrMeterProcessor.h"
#include "engine/meters/MeterProcessor.h"

namespace
{
    constexpr double rate = 48000.0;
    const juce::dsp::ProcessSpec spec { rate, 48, 2 };

    juce::AudioBuffer<float> noiseBlock (int samples)
    {
        juce::AudioBuffer<float> b (2, samples);
        juce::Random rng (1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, rng.nextFloat() * 0.5f - 0.25f);
        return b;
    }

    // Everything the processor and the equaliser feed from the audio thread, with the
    // equaliser display open (both analysers running) and the processor's display analysers
    // in the product's mode (input and output level history).
    void BM_AudioThreadFeed (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);

        peq::PrePostFFTAnalyzer<float> inOut;
        peq::ConflictAnalyzer<float> conflict;
        inOut.prepare (spec);
        conflict.prepare (spec);
        inOut.sideEnabled = true;
        inOut.active = true;
        inOut.startThread (juce::Thread::Priority::low);
        conflict.displayOpen = true;
        conflict.conflictOn = true;
        conflict.updateRunning();

        mtr::MeterProcessor<float> scIn, scOut;
        mtr::GrMeterProcessor gr;
        scIn.prepare (2, blockSize, rate);
        scOut.prepare (2, blockSize, rate);
        gr.prepare (2, blockSize, rate);

        cmn::LevelMeasurer::Ptr inMeasurer = new cmn::LevelMeasurer(), outMeasurer = new cmn::LevelMeasurer();
        cmn::LevelMeasurer::Client inFader, outFader;
        inMeasurer->addClient (&inFader);
        outMeasurer->addClient (&outFader);

        cmn::FftAnalyser<float> inDisplay (35, rate), outDisplay (35, rate);
        inDisplay.prepare (blockSize, rate);
        outDisplay.prepare (blockSize, rate);
        juce::CriticalSection analyserLock;

        auto block = noiseBlock (blockSize);
        const auto seconds = (float) blockSize / (float) rate;

        for (auto _ : state)
        {
            // Equaliser feeds (per unit; here one block stands for it).
            inOut.pushInput (block, 2);
            inOut.pushSide (block, 2);
            conflict.pushB (block, 2);
            inOut.pushOutput (block, 2);
            conflict.pushA (block, 2);
            inOut.notifyIfReady();
            conflict.notifyIfReady();

            // Engine taps.
            scIn.pushMeterFifo (block, 2);
            scIn.notifyIfBlockReady();
            {
                const juce::ScopedLock sl (gr.meterLock);
                gr.update (0, 0, seconds, -3.0f, 0.0f, 0.0f);
                gr.update (1, 0, seconds, -3.5f, 0.0f, 0.0f);
            }
            scOut.pushMeterFifo (block, 2);
            scOut.notifyIfBlockReady();

            // Processor base: level measurers and display analysers.
            inMeasurer->process (block, blockSize);
            outMeasurer->process (block, blockSize);
            {
                const juce::ScopedLock sl (analyserLock);
                inDisplay.pushBlock (block, 2);
                outDisplay.pushBlock (block, 2);
            }
            inFader.takeHeldDb (0);
            outFader.takeHeldDb (0);
            benchmark::ClobberMemory();
        }

        // Rate counters divide by the elapsed time; inverted, they give seconds per unit.
        state.counters["ns_per_frame"] = benchmark::Counter (
            (double) state.iterations() * blockSize / 1.0e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

        conflict.displayOpen = false;
        conflict.updateRunning();
        inOut.active = false;
        inOut.stopThread (-1);
    }

    // The analysis work of one second of audio at 48 kHz, done inline: five analyser channels
    // (input, output, side, conflict A and B), the conflict curve and the two level meters.
    // cpu_share is the fraction of one core the worker threads need in real time.
    void BM_AnalysisThreadsPerAudioSecond (benchmark::State& state)
    {
        peq::PrePostFFTAnalyzer<float> inOut;
        peq::ConflictAnalyzer<float> conflict;
        inOut.prepare (spec);
        conflict.prepare (spec);
        inOut.active = true;
        inOut.sideEnabled = true;

        mtr::MeterProcessor<float> scIn, scOut;
        scIn.prepare (2, 1024, rate);
        scOut.prepare (2, 1024, rate);
        scIn.stopThread (1000);
        scOut.stopThread (1000);

        const int chunk = 1024;
        auto block = noiseBlock (chunk);
        const int chunks = (int) rate / chunk;

        for (auto _ : state)
        {
            for (int i = 0; i < chunks; ++i)
            {
                inOut.pushInput (block, 2);
                inOut.pushSide (block, 2);
                inOut.pushOutput (block, 2);
                conflict.pushA (block, 2);
                conflict.pushB (block, 2);
                scIn.pushMeterFifo (block, 2);
                scOut.pushMeterFifo (block, 2);

                inOut.runPass();
                conflict.runPass();
                scIn.analyseNextBlock();
                scOut.analyseNextBlock();
            }
        }

        const auto audioSeconds = (double) chunks * chunk / rate;
        state.counters["ns_per_frame"] = benchmark::Counter (
            (double) state.iterations() * chunks * chunk / 1.0e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["cpu_share"] = benchmark::Counter (
            (double) state.iterations() * audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK (BM_AudioThreadFeed)->Arg (48)->Arg (512)->UseRealTime();
BENCHMARK (BM_AnalysisThreadsPerAudioSecond)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
