#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <functional>
#include <memory>

#include "engine/compressor/CompressorDetector.h"
#include "engine/compressor/DetectorFilter.h"
#include "engine/compressor/KneeCurve.h"

// The compressor's signal engine. For one block it compresses the main signal in place against
// the side chain: side-chain level, input tap, detector filters, one or two detector signals
// by side-chain mode and channel link, per-sample gain curves from the detectors, the gain in
// left/right or mid/side form, the published gain reduction, output tap and, while audition
// is on, the detector signal in place of the main output. No latency.
//
// The owner serialises process(), prepare(), the setters and staticCurve() with its own lock.
class CompressorEngine
{
public:
    using Tap = std::function<void (juce::AudioBuffer<float>&, juce::AudioBuffer<float>&)>;

    enum SideChainMode { stereo = 0, midOnly = 1, sideOnly = 2, midToSide = 3, sideToMid = 4 };

    // What the gain computer reports for one block, both in dB.
    struct GainResult
    {
        float deepest;  // smallest gain change of the block
        float makeUp;   // automatic make-up, 0 while it is off
    };

    CompressorEngine();
    ~CompressorEngine();

    CompressorEngine (const CompressorEngine&) = delete;
    CompressorEngine& operator= (const CompressorEngine&) = delete;
    CompressorEngine (CompressorEngine&&) = delete;
    CompressorEngine& operator= (CompressorEngine&&) = delete;

    void prepare (const juce::dsp::ProcessSpec& newSpec);

    // `side` must have at least two channels and at least as many samples as `main`; in the
    // mid/side modes `main` must have at least two channels.
    void process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& side);

    void setThreshold (float decibels);
    void setRatio (float newRatio);
    void setKneeWidth (float decibels);
    void setKneeDepth (float depth);
    void setKneeSlope (float slope);
    void setRange (float decibels);
    void setLimiter (bool shouldLimit);
    void setMakeUpGain (float decibels) noexcept { makeUpGain = decibels; }
    void setAutoMakeUp (bool shouldBeOn) noexcept { autoMakeUp = shouldBeOn; }
    void setSideChainLevel (float decibels) noexcept { sideChainLevel.exchange (decibels); }
    void setSideChainMode (int mode) noexcept { sideChainMode.exchange (mode); }
    void setChannelLink (float link) noexcept { channelLink.exchange (link); }
    void setDetectorHighPass (double frequency) noexcept;
    void setDetectorLowPass (double frequency) noexcept;
    void resetGainReduction() noexcept { gainReduction.exchange (0.0f); }

    // Gain change in dB of the static curve at an input level in dB.
    static float staticCurve (const KneeCurve& curve, float levelDb) noexcept;

    // Replaces samples[0..count-1], a rectified detector signal, by the detector's smoothed
    // gain change in dB per sample.
    static GainResult computeGain (CompressorDetector& detector, float* samples, int count) noexcept;

    // 10^(0.05 v) for v above -100 dB, exactly 0 at or below.
    static float decibelsToGain (float decibels) noexcept;

    Tap inputTap;
    Tap outputTap;
    std::atomic<int> sideChainMode { stereo };
    std::unique_ptr<CompressorDetector> detectorLeft;
    std::unique_ptr<CompressorDetector> detectorRight;
    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    // Working space of a block, sized to it: in stereo mode the two detector signals (levels,
    // then gain changes, then gains); the other modes use detectorBuffer and midSideBuffer.
    juce::AudioBuffer<float> sideCopy;
    juce::AudioBuffer<float> detectorBuffer;
    juce::AudioBuffer<float> midSideBuffer;
    KneeCurve curve;
    DetectorFilter highPass;
    DetectorFilter lowPass;
    double highPassFrequency = 20.0;
    double lowPassFrequency = 20000.0;
    float makeUpGain = 0.0f;
    bool autoMakeUp = false;
    std::atomic<float> sideChainLevel { 0.0f };
    float appliedSideChainLevel = 0.0f;
    std::atomic<float> gainReduction { 0.0f };
    std::atomic<float> gainReductionLeft { 0.0f };
    std::atomic<float> gainReductionRight { 0.0f };
    std::atomic<float> channelLink { 1.0f };
    // While set, the block's last step replaces the main output by the side-chain signal as
    // the detector saw it, so the user can listen to what drives the compressor. Read once per
    // block; any thread may set it.
    std::atomic<bool> audition { false };

private:
    void applySideChainLevel (juce::AudioBuffer<float>& side, int numSamples) noexcept;
    void runDetectorFilters (juce::AudioBuffer<float>& side, int numSamples);
    void sizeDetectorPair (int channels, int numSamples);
    void processStereo (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& side,
                        int numSamples, float link, float* published);
    void processMidSide (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& side,
                         int numSamples, int mode, float link, float* published);

    static void computeGainPair (CompressorDetector& first, float* firstSamples,
                                 CompressorDetector& second, float* secondSamples,
                                 int count, GainResult& firstResult, GainResult& secondResult) noexcept;
};
