#include "engine/eq/BandFilter.h"
#include "engine/eq/SectionDesign.h"

#include <algorithm>
#include <cmath>

namespace peq
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;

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
        auto monoSpec = newSpec;
        monoSpec.numChannels = 1;
        for (auto& stage : stages)
        {
            stage.filters.removeRange((int) newSpec.numChannels, stage.filters.size());
            while ((juce::uint32) stage.filters.size() < newSpec.numChannels)
                stage.filters.add(new juce::dsp::IIR::Filter<float>(stage.coefficients));
            for (auto* f : stage.filters)
                f->prepare(monoSpec);
        }
        numChannels.store((int) newSpec.numChannels);
    }
    design();
}

void BandFilter::resetStates()
{
    const juce::ScopedWriteLock lock(designLock);
    const auto active = std::min(numStages.load(), maxStages);
    for (size_t j = 0; j < active; ++j)
        for (auto* f : stages[j].filters)
            f->reset();
}

void BandFilter::setFrequency(float f)
{
    const double newFreq = f;
    const double oldFreq = freq.load();
    if (std::log10(std::max(oldFreq, newFreq) / std::min(oldFreq, newFreq)) >= 2.0)
        resetStates();
    freq.store(newFreq);
    design();
}

void BandFilter::design()
{
    const double w0 = freq.load() * twoPi / currentSampleRate();
    const double a = std::pow(10.0, gain.load() * 0.05);
    const auto sections = buildSections(type.load(), (int) order.load(), w0, a, q.load());

    const juce::ScopedWriteLock lock(designLock);
    responseDirty.store(true);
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
    if (! designLock.tryEnterRead())
        return;

    buffer.setNotClear();
    const auto active = std::min(numStages.load(), maxStages);
    const int numSamples = buffer.getNumSamples();
    for (size_t j = 0; j < active; ++j)
    {
        auto& filters = stages[j].filters;
        const int channels = std::min(buffer.getNumChannels(), filters.size());
        jassert(channels == buffer.getNumChannels());
        for (int ch = 0; ch < channels; ++ch)
        {
            float* data = buffer.getWritePointer(ch);
            juce::dsp::AudioBlock<float> block(&data, 1, (size_t) numSamples);
            filters.getUnchecked(ch)->process(juce::dsp::ProcessContextReplacing<float>(block));
        }
    }

    designLock.exitRead();
}
} // namespace peq
