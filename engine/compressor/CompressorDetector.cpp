/*
 * Smooths each detector's per-sample gain change with one-pole attack and release filters, and
 * keeps their coefficients in step with the times and the sample rate. prepare derives every
 * coefficient from the sample rate and restarts the smoothed state. The setters recompute a
 * coefficient only when its time changes. smoothBlock carries gainState across calls and folds
 * each smoothed value into the caller's running summaries.
 */
#include "engine/compressor/CompressorDetector.h"

#include "engine/compressor/BlockMaths.h"
#include "engine/compressor/SmoothingPair.h"

#include <algorithm>
#include <cmath>
#include <limits>


namespace
{
double coefficientFor (double seconds, double sampleRate) noexcept
{
    // Per-sample decay of a one-pole smoother; for example, 0.01 s at 48 kHz gives exp(-1/480) ≈
    // 0.9979.
    return std::exp (-1.0 / (seconds * sampleRate));
}
} // namespace

void CompressorDetector::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    envelopeCoefficient = std::exp (-1.0 / (0.2 * sampleRate));
    envelopeComplement = 1.0 - envelopeCoefficient;

    // A setter that ran before prepare used a sample rate of 0, so both coefficients are worked
    // out again here from the stored times.
    attackCoefficient = coefficientFor (attackTime, sampleRate);
    releaseCoefficient = coefficientFor (releaseTime, sampleRate);

    // The envelopes carry over, unless a value that is not a finite number got into them.
    if (! (std::isfinite (peakEnvelope) && std::isfinite (powerEnvelope)))
        peakEnvelope = powerEnvelope = 0.0;

    gainState = 0.0;
    makeUpWeight = 0.03;
    makeUpKeep = 0.97;
    makeUpFirst = true;
}

void CompressorDetector::setAttackTime (double seconds) noexcept
{
    if (seconds != attackTime)
    {
        attackTime = seconds;
        attackCoefficient = coefficientFor (seconds, sampleRate);
    }
}

void CompressorDetector::setReleaseTime (double seconds) noexcept
{
    if (seconds != releaseTime)
    {
        releaseTime = seconds;
        releaseCoefficient = coefficientFor (seconds, sampleRate);
    }
}

// The two detectors take one lane each (a single detector's lane is shadowed in the other and
// not stored); see SmoothingPair for the recursion.
SORVANE_WIDE_LOOP
void CompressorDetector::smoothBlock (CompressorDetector& first, float* a,
                                      CompressorDetector* second, float* b,
                                      int n, BlockSummary* summaries) noexcept
{
#if defined(__SSE2__)
    const bool pair = second != nullptr;
    // Without a second detector, first and summaries[0] fill both lanes and the second lane reads
    // a's samples; spread gets nullptr, so only a is written.
    SmoothingPair s (first, pair ? *second : first, summaries[0], summaries[pair ? 1 : 0]);
    SmoothingPair::Piece p;
    const float* bIn = pair ? b : a;

    for (int start = 0; start < n; start += SmoothingPair::piece)
    {
        const int m = std::min (SmoothingPair::piece, n - start);
        s.load (p, a + start, bIn + start, m);
        for (int j = 0; j < m; ++j)
            s.step (p, j);
        SmoothingPair::spread (p, a + start, pair ? b + start : nullptr, m);
    }

    s.finish (first, second, summaries);
#else
    CompressorDetector* detectors[2] = { &first, second };
    float* channels[2] = { a, b };
    for (int lane = 0; lane < (second != nullptr ? 2 : 1); ++lane)
    {
        auto& d = *detectors[lane];
        float* s = channels[lane];
        const double att = d.attackCoefficient, rel = d.releaseCoefficient;
        double y = d.gainState;
        float deepest = summaries[lane].deepest, sum = summaries[lane].sum;
        for (int i = 0; i < n; ++i)
        {
            const double x = s[i];
            const double viaAttack = att * y + (1.0 - att) * x;
            const double viaRelease = rel * y + (1.0 - rel) * x;
            // A target below the current state takes the attack coefficient, otherwise release;
            // for example, att 0.5, y 0 and x -6 give -3.
            y = y > x ? viaAttack : viaRelease;
            s[i] = (float) y;
            // The summaries use the float-rounded value, the same one stored back into the block.
            deepest = std::min (deepest, s[i]);
            sum += s[i];
        }
        d.gainState = y;
        summaries[lane] = { deepest, sum };
    }
#endif
}
