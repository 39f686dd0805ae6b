// One band of the side-chain equaliser: a cascade of up to sixteen second-order IIR sections,
// redesigned off the audio thread whenever the band's type, order, frequency, gain or Q changes,
// and run on the audio thread without ever waiting for a redesign.
#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <vector>

namespace peq
{
class BandFilter
{
public:
    static constexpr size_t maxStages = 16;
    static constexpr size_t responsePoints = 800;

    // Filter types; Plateau has no name in the type list and no parameter selects it.
    enum Type
    {
        Peak = 0,
        LowShelf = 1,
        LowPass = 2,
        HighShelf = 3,
        HighPass = 4,
        Notch = 5,
        BandPass = 6,
        TiltShelf = 7,
        Plateau = 8
    };

    // One second-order section; every channel runs it with these coefficients and its own
    // state. The coefficients are normalised: b0, b1, b2, a1, a2.
    struct Stage
    {
        juce::dsp::IIR::Coefficients<float>::Ptr coefficients { new juce::dsp::IIR::Coefficients<float>() };
    };

    BandFilter();

    // Creates the per-channel filters for the process spec's channel count and designs.
    void prepare(const juce::dsp::ProcessSpec& newSpec);

    // Zeroes the states of the active sections.
    void resetStates();

    // Store one design value; the caller decides whether to reset and design.
    void setType(int newType) { type.store(newType); }
    void setOrder(size_t newOrder) { order.store(newOrder); }
    void setGain(double dB) { gain.store(dB); }
    void setQ(double newQ) { q.store(newQ); }

    // Stores the frequency and designs; a jump by a factor of 100 or more resets the states first.
    void setFrequency(float f);

    // Builds the sections from the current values and installs them.
    void design();

    // Filters the buffer in place, or leaves it untouched while a design holds the lock.
    // Tiny section states are flushed to zero at the end of each call.
    void process(juce::AudioBuffer<float>& buffer);

    // Filters a channel pair in place, both channels side by side (the same results as
    // process). The states are flushed only when `endsUnit` is set, so a caller that splits
    // its units into several calls gets the results of one call per unit. Returns false, with
    // the samples untouched, while a design holds the lock.
    bool processPair(float* left, float* right, int numSamples, bool endsUnit);

    static bool typeHasGain(int t) { return t == Peak || t == LowShelf || t == HighShelf || t == TiltShelf || t == Plateau; }

    std::array<Stage, maxStages> stages;
    std::atomic<size_t> numStages { 1 };
    std::atomic<double> freq { 1000.0 };
    std::atomic<double> gain { 0.0 };
    std::atomic<double> q { 0.707 };
    std::atomic<size_t> order { 2 };
    std::atomic<int> type { Peak };
    juce::dsp::ProcessSpec spec { 48000.0, 512, 2 }; // written under the write side of designLock
    juce::ReadWriteLock designLock;
    std::atomic<int> numChannels { 0 };

    // The editor's cached response: 800 levels in dB, then 800 linear magnitudes.
    std::array<float, 2 * responsePoints> response {};
    juce::ReadWriteLock responseLock;
    std::atomic<bool> responseDirty { false };

private:
    double currentSampleRate() const;
    float* stateOf(size_t stage, int channel) noexcept { return sectionStates.data() + 2 * ((size_t) channel * maxStages + stage); }
    void runStages(float* const* channels, int numChannels, int numSamples) noexcept;
    void flushStates(int count) noexcept;

    // Two values (the transposed direct form's two delays) per channel and section, channel
    // by channel; sized in prepare for spec.numChannels.
    std::vector<float> sectionStates;

    JUCE_DECLARE_NON_COPYABLE(BandFilter)
};
} // namespace peq
