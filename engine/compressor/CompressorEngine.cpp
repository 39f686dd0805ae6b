#include "engine/compressor/CompressorEngine.h"

#include "engine/compressor/BlockMaths.h"

#include <cmath>
#include <limits>


using FVO = juce::FloatVectorOperations;

namespace
{
// Crest-factor driven attack and release: over the block, the squared peak and mean-square
// envelopes (0.2 s) give the squared crest factor q per sample, which gives an attack of
// 2 * 0.08 s / q and a release of 2 * 1 s / q minus that attack; the block means become the
// detector's times.
void updateProgrammeDependentTiming (CompressorDetector& d, const float* s, int n) noexcept
{
    if (! (d.autoAttack || d.autoRelease))
        return;

    if (d.peakEnvelope == 0.0)
        d.peakEnvelope = s[0];
    if (d.powerEnvelope == 0.0)
        d.powerEnvelope = s[0];

    const double k = d.envelopeCoefficient, c = d.envelopeComplement;
    double peak = d.peakEnvelope, power = d.powerEnvelope;
    double attackSum = 0.0, releaseSum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double x = s[i];
        const double x2 = x * x;
        peak = std::max (k * peak + c * x2, x2);
        power = k * power + c * x2;
        const double crest = peak / power;

        if (crest > 0.0)  // also false when the ratio is not a number
        {
            const double attack = 2.0 * (d.attackScale / crest);
            attackSum += attack;
            releaseSum += 2.0 * (d.releaseScale / crest) - attack;
        }
    }

    // A sample that is not a finite number leaves the envelopes so for good: they restart from
    // the next block's first sample, and this block's times are not taken over.
    if (! (std::isfinite (peak) && std::isfinite (power)))
    {
        d.peakEnvelope = d.powerEnvelope = 0.0;
        return;
    }

    d.peakEnvelope = peak;
    d.powerEnvelope = power;

    const double meanAttack = attackSum / n;
    const double meanRelease = releaseSum / n;

    if (d.autoAttack && meanAttack != d.attackTime)
    {
        d.attackTime = meanAttack;
        d.attackCoefficient = std::exp (-1.0 / (meanAttack * d.sampleRate));
    }

    if (d.autoRelease && meanRelease != d.releaseTime)
    {
        d.releaseTime = meanRelease;
        d.releaseCoefficient = std::exp (-1.0 / (meanRelease * d.sampleRate));
    }
}

void levelsToGainChanges (const CompressorDetector& d, float* s, int n) noexcept
{
    BlockMaths::levelsInDecibels (s, n);
    BlockMaths::gainChanges (KneeCurve::Snapshot (d.engine->curve), s, n);
}

CompressorEngine::GainResult finishBlock (CompressorDetector& d, float deepest, float sum, int n) noexcept
{
    float makeUp = 0.0f;

    if (d.engine->autoMakeUp)
    {
        const float m = -sum / (float) n;
        const double previous = d.makeUpFirst ? (double) m : d.makeUpState;
        d.makeUpFirst = false;
        d.makeUpState = d.makeUpWeight * m + d.makeUpKeep * previous;
        makeUp = (float) d.makeUpState;
    }

    return { deepest, makeUp };
}
} // namespace

CompressorEngine::CompressorEngine()
    : detectorLeft (std::make_unique<CompressorDetector> (*this)),
      detectorRight (std::make_unique<CompressorDetector> (*this))
{
    // The transfer-curve plot may evaluate the curve before any setter has run.
    rebuildKneeCurve (curve);
}

CompressorEngine::~CompressorEngine() = default;

void CompressorEngine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    detectorLeft->prepare (spec);
    detectorRight->prepare (spec);

    // Sized for a stereo side chain up to the largest block, so that the audio thread only
    // allocates when it is handed a wider side chain or a longer block than prepared for.
    const int maxBlock = (int) spec.maximumBlockSize;
    sideCopy.setSize (2, maxBlock);
    sideCopy.clear();
    detectorBuffer.setSize (4, maxBlock);
    detectorBuffer.clear();
    midSideBuffer.setSize (2, maxBlock);
    midSideBuffer.clear();

    highPass.setSampleRate (spec.sampleRate);
    lowPass.setSampleRate (spec.sampleRate);
    resetDetectorFilter (highPass);
    resetDetectorFilter (lowPass);
}

void CompressorEngine::process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& side)
{
    const int n = main.getNumSamples();

    // An empty block changes nothing: the detectors' block means need at least one sample.
    if (n <= 0)
        return;

    jassert (side.getNumChannels() >= 2 && side.getNumSamples() >= n);

    // Long silences would otherwise leave subnormal values in the filter and detector states.
    juce::ScopedNoDenormals noDenormals;

    applySideChainLevel (side, n);

    if (inputTap)
        inputTap (main, side);

    runDetectorFilters (side, n);
    sizeDetectorPair (side.getNumChannels(), n);

    const float link = juce::jlimit (0.0f, 1.0f, channelLink.load());
    const int mode = sideChainMode.load();
    float published[3] = { 0.0f, 0.0f, 0.0f };

    if (mode == stereo)
        processStereo (main, side, n, link, published);
    else if (mode >= midOnly && mode <= sideToMid)
        processMidSide (main, side, n, mode, link, published);

    gainReduction.exchange (published[0]);
    gainReductionLeft.exchange (published[1]);
    gainReductionRight.exchange (published[2]);

    if (outputTap)
        outputTap (main, side);

    if (audition.load (std::memory_order_relaxed))
        for (int channel = 0; channel < main.getNumChannels(); ++channel)
            main.copyFrom (channel, 0, side, juce::jmin (channel, side.getNumChannels() - 1), 0, n);
}

void CompressorEngine::applySideChainLevel (juce::AudioBuffer<float>& side, int numSamples) noexcept
{
    const float target = sideChainLevel.load();
    const float applied = appliedSideChainLevel;

    if (applied == target)
    {
        side.applyGain (0, numSamples, decibelsToGain (applied));
    }
    else
    {
        side.applyGainRamp (0, numSamples, decibelsToGain (applied), decibelsToGain (target));
        appliedSideChainLevel = target;
    }
}

void CompressorEngine::runDetectorFilters (juce::AudioBuffer<float>& side, int numSamples)
{
    const bool highPassOn = highPassFrequency > 20.0;
    const bool lowPassOn = lowPassFrequency < 20000.0;

    if (highPassOn && lowPassOn)
        DetectorFilter::processCascade (highPass, lowPass, side, numSamples);
    else if (highPassOn)
        highPass.process (side, numSamples);
    else if (lowPassOn)
        lowPass.process (side, numSamples);

    // A filter that took in a value that is not a finite number restarts from silence.
    if (highPassOn)
        clearNonFiniteHistory (highPass);
    if (lowPassOn)
        clearNonFiniteHistory (lowPass);
}

void CompressorEngine::sizeDetectorPair (int channels, int numSamples)
{
    if (sideCopy.getNumChannels() != channels || sideCopy.getNumSamples() != numSamples)
        sideCopy.setSize (channels, numSamples, false, false, true);
}

void CompressorEngine::processStereo (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& side,
                                      int n, float link, float* published)
{
    float* d0 = sideCopy.getWritePointer (0);
    float* d1 = sideCopy.getWritePointer (1);

    // Each detector hears its own channel and the other one weighted by the link.
    BlockMaths::linkedLevels (side.getReadPointer (0), side.getReadPointer (1), link, d0, d1, n);

    GainResult left {}, right {};
    computeGainPair (*detectorLeft, d0, *detectorRight, d1, n, left, right);

    BlockMaths::decibelsToGains (d0, left.makeUp + makeUpGain, n);
    BlockMaths::decibelsToGains (d1, right.makeUp + makeUpGain, n);

    for (int c = 0; c < main.getNumChannels(); ++c)
        FVO::multiply (main.getWritePointer (c), (c % 2) == 0 ? d0 : d1, n);

    published[0] = std::min (left.deepest, right.deepest);
    published[1] = left.deepest;
    published[2] = right.deepest;
}

void CompressorEngine::processMidSide (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& side,
                                       int n, int mode, float link, float* published)
{
    const int sideChannels = side.getNumChannels();
    if (detectorBuffer.getNumChannels() < 2 * sideChannels || detectorBuffer.getNumSamples() < n)
        detectorBuffer.setSize (2 * sideChannels, n, false, false, true);
    if (midSideBuffer.getNumChannels() < sideChannels || midSideBuffer.getNumSamples() < n)
        midSideBuffer.setSize (sideChannels, n, false, false, true);

    float* d0 = detectorBuffer.getWritePointer (0);
    float* d1 = detectorBuffer.getWritePointer (1);
    float* d2 = detectorBuffer.getWritePointer (2);
    float* d3 = detectorBuffer.getWritePointer (3);
    float* mid = midSideBuffer.getWritePointer (0);
    float* sideComponent = midSideBuffer.getWritePointer (1);
    const float* s0 = side.getReadPointer (0);
    const float* s1 = side.getReadPointer (1);

    FVO::add (mid, s0, s1, n);
    FVO::multiply (mid, 0.5f, n);
    FVO::subtract (sideComponent, s0, s1, n);
    FVO::multiply (sideComponent, 0.5f, n);

    // Here the link weights the other component by 1 - link: at full link each detector
    // hears only its own component.
    const float other = 1.0f - link;
    FVO::abs (d0, mid, n);
    FVO::multiply (d1, d0, other, n);
    FVO::abs (d2, sideComponent, n);
    FVO::multiply (d3, d2, other, n);
    FVO::max (d0, d0, d3, n);
    FVO::max (d1, d1, d2, n);

    float* m0 = main.getWritePointer (0);
    float* m1 = main.getWritePointer (1);
    FVO::add (d2, m0, m1, n);
    FVO::multiply (d2, 0.5f, n);
    FVO::subtract (d3, m0, m1, n);
    FVO::multiply (d3, 0.5f, n);

    float* detector = (mode == midOnly || mode == midToSide) ? d0 : d1;
    float* target = (mode == midOnly || mode == sideToMid) ? d2 : d3;

    const GainResult r = computeGain (*detectorLeft, detector, n);
    BlockMaths::decibelsToGains (detector, r.makeUp + makeUpGain, n);
    FVO::multiply (target, detector, n);

    FVO::add (m0, d2, d3, n);
    FVO::subtract (m1, d2, d3, n);

    published[0] = published[1] = published[2] = r.deepest;
}

void CompressorEngine::setThreshold (float decibels)
{
    curve.threshold.exchange (decibels);
    rebuildKneeCurve (curve);
}

void CompressorEngine::setRatio (float newRatio)
{
    curve.ratio.exchange (newRatio);
    rebuildKneeCurve (curve);
}

void CompressorEngine::setKneeWidth (float decibels)
{
    curve.kneeWidth.exchange (std::max (decibels, 0.0625f));
    rebuildKneeCurve (curve);
}

void CompressorEngine::setKneeDepth (float depth)
{
    curve.kneeDepth.exchange (juce::jlimit (0.0f, 1.0f, depth));
    rebuildKneeCurve (curve);
}

void CompressorEngine::setKneeSlope (float slope)
{
    curve.kneeSlope.exchange (juce::jlimit (0.0f, 1.0f, slope));
    rebuildKneeCurve (curve);
}

void CompressorEngine::setRange (float decibels)
{
    curve.range.exchange (juce::jlimit (0.0f, 72.0f, decibels));
    rebuildKneeCurve (curve);
}

void CompressorEngine::setLimiter (bool shouldLimit)
{
    curve.limiter.exchange (shouldLimit);
    rebuildKneeCurve (curve);
}

void CompressorEngine::setDetectorHighPass (double frequency) noexcept
{
    const double f = juce::jlimit (20.0, 20000.0, frequency);

    // At the lowest corner the filter is off; it restarts from silence when switched on again.
    if (f <= 20.0)
        resetDetectorFilter (highPass);
    else
        highPass.designHighPass (f);

    highPassFrequency = f;
}

void CompressorEngine::setDetectorLowPass (double frequency) noexcept
{
    const double f = juce::jlimit (20.0, 20000.0, frequency);

    if (f >= 20000.0)
        resetDetectorFilter (lowPass);
    else
        lowPass.designLowPass (f);

    lowPassFrequency = f;
}

float CompressorEngine::staticCurve (const KneeCurve& c, float levelDb) noexcept
{
    return KneeCurve::Snapshot (c).gainChange (levelDb);
}

float CompressorEngine::decibelsToGain (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels);
}

CompressorEngine::GainResult CompressorEngine::computeGain (CompressorDetector& detector, float* samples, int count) noexcept
{
    if (count <= 0)
    {
        const bool running = detector.engine->autoMakeUp && ! detector.makeUpFirst;
        return { 0.0f, running ? (float) detector.makeUpState : 0.0f };
    }

    updateProgrammeDependentTiming (detector, samples, count);
    levelsToGainChanges (detector, samples, count);
    CompressorDetector::BlockSummary s[1];
    CompressorDetector::smoothBlock (detector, samples, nullptr, nullptr, count, s);
    return finishBlock (detector, s[0].deepest, s[0].sum, count);
}

void CompressorEngine::computeGainPair (CompressorDetector& first, float* firstSamples,
                                        CompressorDetector& second, float* secondSamples,
                                        int count, GainResult& firstResult, GainResult& secondResult) noexcept
{
    // The same work as two computeGain calls; the two smoothing recursions run side by side.
    updateProgrammeDependentTiming (first, firstSamples, count);
    updateProgrammeDependentTiming (second, secondSamples, count);
    levelsToGainChanges (first, firstSamples, count);
    levelsToGainChanges (second, secondSamples, count);
    CompressorDetector::BlockSummary s[2];
    CompressorDetector::smoothBlock (first, firstSamples, &second, secondSamples, count, s);
    firstResult = finishBlock (first, s[0].deepest, s[0].sum, count);
    secondResult = finishBlock (second, s[1].deepest, s[1].sum, count);
}
