#pragma once

#include <JuceHeader.h>

#include <limits>

class CompressorEngine;

// One detector of the compressor engine: attack and release timing (fixed, or derived from the
// signal's crest factor), the smoothed gain change and the automatic make-up smoother. The
// engine's gain computer runs it; the engine's owner sets its times under its lock.
class CompressorDetector
{
public:
    explicit CompressorDetector (CompressorEngine& owner) noexcept : engine (&owner) {}

    CompressorDetector (const CompressorDetector&) = delete;
    CompressorDetector& operator= (const CompressorDetector&) = delete;

    // Takes the sample rate and restarts the gain and make-up smoothing; the envelopes (unless
    // they are not finite), the times and the flags carry over.
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;

    void setAttackTime (double seconds) noexcept;
    void setReleaseTime (double seconds) noexcept;
    void setAutoAttack (bool shouldBeOn) noexcept { autoAttack = shouldBeOn; }
    void setAutoRelease (bool shouldBeOn) noexcept { autoRelease = shouldBeOn; }

    // What the smoothing pass reports of one detector's block.
    struct BlockSummary
    {
        float deepest;  // smallest smoothed gain change
        float sum;      // the smoothed gain changes added in order
    };

    static constexpr BlockSummary startSummary() noexcept { return { std::numeric_limits<float>::max(), 0.0f }; }

    // Attack and release smoothing in the log domain: replaces each target gain change in
    // firstSamples by the smoothed one, with first's coefficients and state. With a second
    // detector both run side by side (the same results as one at a time). summaries holds one
    // entry per detector, which the pass continues: start each from startSummary() for a new
    // block, or keep it to go on with the rest of a block.
    static void smoothBlock (CompressorDetector& first, float* firstSamples,
                             CompressorDetector* second, float* secondSamples,
                             int count, BlockSummary* summaries) noexcept;

    CompressorEngine* engine;
    double peakEnvelope = 0.0;         // squared-peak envelope P
    double powerEnvelope = 0.0;        // mean-square envelope Q
    double envelopeCoefficient = 0.0;  // 0.2 s averaging of both envelopes
    double envelopeComplement = 0.0;
    double attackScale = 0.08;         // programme-dependent timing constants, seconds
    double releaseScale = 1.0;
    double attackTime = 0.01;
    double attackCoefficient = 0.0;
    double releaseTime = 0.14;
    double releaseCoefficient = 0.0;
    double gainState = 0.0;            // smoothed gain change after the last sample, dB
    double sampleRate = 0.0;
    bool autoAttack = false;
    bool autoRelease = false;
    double makeUpWeight = 0.03;        // share of the new block's value
    double makeUpKeep = 0.97;          // share of the previous value
    double makeUpState = 0.0;          // smoothed automatic make-up, dB
    bool makeUpFirst = true;           // the next make-up value is taken unsmoothed
};
