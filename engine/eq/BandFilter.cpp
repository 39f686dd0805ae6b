/*
 * Designs a band's cascade of second-order sections from its type, order, frequency, gain and Q,
 * and runs that cascade over audio. design turns the settings into sections through buildSections,
 * then under the write lock stores them as float coefficients along with the stage count. prepare
 * sets the spec, sizes the per-channel state and designs. process and processPair only try for the
 * read lock and skip a block rather than wait while a redesign holds it. They run the stages
 * pairwise over channels and zero tiny states afterwards.
 */
#include "engine/eq/BandFilter.h"
#include "engine/eq/SectionDesign.h"
#include "engine/eq/SectionRunner.h"

#include <algorithm>
#include <cmath>

namespace peq
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;

// Here n is the order: order 1 takes the first-order design where a type has one, and a Peak of
// order 1 is flat at gain 1.
SectionList buildSections(int type, int n, double w0, double a, double q)
{
    // Shelves use a gentler Q than the band's: sqrt(Q sqrt2) / sqrt2 (1/sqrt2 stays 1/sqrt2).
    const double shelfQ = std::sqrt(q * std::sqrt(2.0)) / std::sqrt(2.0);
    SectionList s;
    switch (type)
    {
        case BandFilter::Peak:
            if (n == 1)
                s.push_back(design::constantGain(1.0));
            else if (n == 2)
                s.push_back(design::matchedPeak(w0, a, q));
            else
                design::appendPlateau(s, w0, a, q, n);
            break;
        case BandFilter::LowShelf:
            if (n == 1)
                s.push_back(design::firstOrderLowShelf(w0, a));
            else
                design::appendLowShelfCascade(s, w0, a, shelfQ, n);
            break;
        case BandFilter::LowPass:
            if (n == 1)
                s.push_back(design::firstOrderLowPass(w0));
            else
                for (double qi : design::spreadQ(q, n))
                    s.push_back(design::matchedLowPass(w0, qi));
            break;
        case BandFilter::HighShelf:
            if (n == 1)
                s.push_back(design::firstOrderHighShelf(w0, a));
            else
                design::appendHighShelfCascade(s, w0, a, shelfQ, n);
            break;
        case BandFilter::HighPass:
            if (n == 1)
                s.push_back(design::firstOrderHighPass(w0));
            else
                for (double qi : design::spreadQ(q, n))
                    s.push_back(design::matchedHighPass(w0, qi));
            break;
        case BandFilter::Notch:
            design::appendNotch(s, w0, q, n);
            break;
        case BandFilter::BandPass:
            design::appendBandPass(s, w0, q, n);
            break;
        case BandFilter::TiltShelf:
            if (n == 1)
                s.push_back(design::firstOrderTiltShelf(w0, a));
            else
                design::appendTiltCascade(s, w0, a, shelfQ, n);
            break;
        case BandFilter::Plateau:
            design::appendPlateau(s, w0, a, q, n);
            break;
        // Any unknown type passes audio through unchanged.
        default:
            s.push_back(design::constantGain(1.0));
            break;
    }
    return s;
}
} // namespace

BandFilter::BandFilter() = default;

double BandFilter::currentSampleRate() const
{
    const juce::ScopedReadLock lock(designLock);
    return spec.sampleRate;
}

void BandFilter::prepare(const juce::dsp::ProcessSpec& newSpec)
{
    {
        const juce::ScopedWriteLock lock(designLock);
        spec = newSpec;
        // Two state values are kept per stage and channel, for every possible stage, so a redesign
        // with more stages needs no reallocation.
        sectionStates.assign(2 * maxStages * newSpec.numChannels, 0.0f);
        numChannels.store((int) newSpec.numChannels);
    }
    design();
}

void BandFilter::resetStates()
{
    const juce::ScopedWriteLock lock(designLock);
    const auto active = std::min(numStages.load(), maxStages);
    for (int ch = 0; ch < numChannels.load(); ++ch)
        std::fill(stateOf(0, ch), stateOf(active, ch), 0.0f);
}

void BandFilter::setFrequency(float f)
{
    const double newFreq = f;
    const double oldFreq = freq.load();
    // A move of two decades or more, such as 100 Hz to 10 kHz, clears the state before the new
    // design; smaller moves keep it.
    if (std::log10(std::max(oldFreq, newFreq) / std::min(oldFreq, newFreq)) >= 2.0)
        resetStates();
    freq.store(newFreq);
    design();
}

void BandFilter::design()
{
    // w0 is in radians per sample: 1 kHz at 48 kHz gives about 0.131. Gain is in dB, so 6 dB gives
    // a of about 1.995.
    const double w0 = freq.load() * twoPi / currentSampleRate();
    const double a = std::pow(10.0, gain.load() * 0.05);
    const auto sections = buildSections(type.load(), (int) order.load(), w0, a, q.load());

    const juce::ScopedWriteLock lock(designLock);
    responseDirty.store(true);
    // Sections beyond maxStages are dropped.
    const auto count = std::min(sections.size(), maxStages);
    numStages.store(count);
    for (size_t j = 0; j < count; ++j)
    {
        const auto& s = sections[j];
        *stages[j].coefficients = std::array<float, 6> { (float) s.b0, (float) s.b1, (float) s.b2,
                                                         (float) s.a0, (float) s.a1, (float) s.a2 };
    }
}

void BandFilter::process(juce::AudioBuffer<float>& buffer)
{
    // While a redesign holds the lock, the block passes through unfiltered instead of waiting.
    if (! designLock.tryEnterRead())
        return;

    buffer.setNotClear();
    const int channels = std::min(buffer.getNumChannels(), numChannels.load());
    jassert(channels == buffer.getNumChannels());
    runStages(buffer.getArrayOfWritePointers(), channels, buffer.getNumSamples());
    flushStates(channels);

    designLock.exitRead();
}

// Returns false, leaving both arrays unfiltered, when the lock is busy. endsUnit decides whether
// states are flushed after this call, so a unit split over several calls can flush only at its
// last.
bool BandFilter::processPair(float* left, float* right, int numSamples, bool endsUnit)
{
    if (! designLock.tryEnterRead())
        return false;

    float* pair[] { left, right };
    const int channels = std::min(2, numChannels.load());
    runStages(pair, channels, numSamples);
    if (endsUnit)
        flushStates(channels);

    designLock.exitRead();
    return true;
}

void BandFilter::runStages(float* const* channels, int count, int numSamples) noexcept
{
    const auto active = std::min(numStages.load(), maxStages);
    const float* coefficients[maxStages];
    for (size_t j = 0; j < active; ++j)
        coefficients[j] = stages[j].coefficients->getRawCoefficients();

    int ch = 0;
    // Channels go two at a time, and so do stages; an odd last stage runs alone on the pair, and
    // an odd last channel runs every stage alone. For example, with 3 channels and 5 stages,
    // channels 0 and 1 take stages 0-1 and 2-3 as pairs, then stage 4, and channel 2 takes stages
    // 0 to 4 one by one.
    for (; ch + 1 < count; ch += 2)
    {
        float* pair[] { channels[ch], channels[ch + 1] };
        size_t j = 0;
        for (; j + 1 < active; j += 2)
            sections::runTwoSectionsOnPair(coefficients[j], coefficients[j + 1],
                                           { stateOf(j, ch), stateOf(j, ch + 1), stateOf(j + 1, ch), stateOf(j + 1, ch + 1) },
                                           pair, numSamples);
        if (j < active)
            sections::runSectionOnPair(coefficients[j], stateOf(j, ch), stateOf(j, ch + 1), pair, numSamples);
    }
    if (ch < count)
        for (size_t j = 0; j < active; ++j)
            sections::runSection(coefficients[j], stateOf(j, ch), channels[ch], numSamples);
}

void BandFilter::flushStates(int count) noexcept
{
    // Below 1e-8 (and not a number) a state is set to zero, so decaying tails end instead of
    // running on in subnormal values.
    const auto active = std::min(numStages.load(), maxStages);
    for (int ch = 0; ch < count; ++ch)
        for (float* v = stateOf(0, ch); v != stateOf(active, ch); ++v)
            if (! (*v < -1.0e-8f || *v > 1.0e-8f))
                *v = 0.0f;
}
} // namespace peq
