// The side-chain equaliser's signal object: three parameter-driven bands that filter the
// detector pair, delayed by one unit of one millisecond, with the analysers fed before and
// after the bands. The bands' states are flushed at the end of every unit, so the output does
// not depend on the host's block size.
// It follows the band parameters of the product's tree "params" and the equaliser's view
// parameters of "otherState" through two listeners.
#pragma once

#include "engine/analysers/AnalyserViewControl.h"
#include "engine/analysers/ConflictAnalyzer.h"
#include "engine/analysers/PrePostFFTAnalyzer.h"
#include "engine/eq/BandState.h"

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <memory>

namespace peq
{
template <typename SampleType>
class ProEqProcessor : public juce::AsyncUpdater
{
public:
    static constexpr int numBands = BandSet::numBands;

    // Told after a band parameter's change has reached the band (its filters redesigned), on
    // the thread that made the change; `name` is the band parameter's name ("freq", "gain", ...).
    class BandListener
    {
    public:
        virtual ~BandListener() = default;
        virtual void bandChanged(int band, const juce::String& name) = 0;
    };

    // Follows the view parameters that tune the analysers.
    class ChoreAttach : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit ChoreAttach(ProEqProcessor& owner);
        ~ChoreAttach() override;

        void setListening(bool shouldListen);
        void parameterChanged(const juce::String& parameterID, float newValue) override;

        ProEqProcessor* processor;
        AnalyserViewControl control; // the current speed factor and the switches' last values

    private:
        bool listening = false;
    };

    // Follows the band parameters and redesigns the band filters on the changing thread.
    class FiltersAttach : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit FiltersAttach(ProEqProcessor& owner);
        ~FiltersAttach() override;

        void setListening(bool shouldListen);
        void parameterChanged(const juce::String& parameterID, float newValue) override;

        ProEqProcessor* processor;
        BandState* bandStates;

    private:
        void applyChange(BandState& state, const juce::String& name, float value);

        bool listening = false;
    };

    ProEqProcessor(juce::AudioProcessorValueTreeState& parameterTree, juce::AudioProcessorValueTreeState& viewTree);
    ~ProEqProcessor() override;

    // Message thread: both attachments stop listening to the trees. The owner calls it while the
    // trees still exist; the destructor does it too, for owners that let the processor go first.
    void stopListening();

    // Any thread; a listener removed here is not called afterwards (removal waits for a call
    // that is under way on another thread).
    void addBandListener(BandListener* listener) { bandListeners.add(listener); }
    void removeBandListener(BandListener* listener) { bandListeners.remove(listener); }

    void handleAsyncUpdate() override {}

    // Sizes the one-unit delay for one-millisecond units (silent again) and prepares the band
    // filters for them.
    void prepare(double sampleRate, int maximumBlockSize);

    // Clears the audio filters' states (the display filters keep theirs) and the analyser
    // channels; the in/out channels then report new (empty) data so displays redraw.
    void reset();

    // Filters the first two channels of the buffer in place, delayed by one unit (no delay for
    // units of one sample); a mono buffer is filtered as a pair of equal channels. Further
    // channels are left as they are.
    void process(juce::AudioBuffer<SampleType>& buffer);

    // Samples per unit (one millisecond) of the last preparation.
    int getUnitLength() const { return unitLength; }

    const std::shared_ptr<BandSet> bandSet = std::make_shared<BandSet>();
    std::array<BandState, numBands>& bands = bandSet->states;
    std::array<std::atomic<int>, numBands>& routing = bandSet->routing;
    PrePostFFTAnalyzer<SampleType> inOutAnalyzer;   // input, output and side spectra
    ConflictAnalyzer<SampleType> conflictAnalyzer;  // output against side input

    juce::AudioProcessorValueTreeState* parameters;
    juce::AudioProcessorValueTreeState* view;
    std::unique_ptr<ChoreAttach> choreAttach;
    std::unique_ptr<FiltersAttach> filtersAttach;

private:
    void delayByOneUnit(SampleType* samples, int channel, int numSamples) noexcept;
    void runBands(SampleType* left, SampleType* right, int numSamples) noexcept;
    void feedAnalysersBeforeBands(const juce::AudioBuffer<SampleType>& mainUnit,
                                  const juce::AudioBuffer<SampleType>& sideUnit);
    void feedAnalysersAfterBands(const juce::AudioBuffer<SampleType>& mainUnit);

    juce::ListenerList<BandListener, juce::Array<BandListener*, juce::CriticalSection>> bandListeners;

    int unitLength = 1;
    int delayLength = 0; // unitLength, or 0 for units of one sample
    int unitPhase = 0;   // samples of the current unit already filtered

    // Audio thread only (sized in prepare): the last delayLength samples of each channel of the
    // pair, a block's last samples while they wait to become that, and the partner of a mono
    // channel.
    juce::AudioBuffer<SampleType> delayLine { 2, 1 };
    juce::AudioBuffer<SampleType> delayTail { 1, 1 };
    juce::AudioBuffer<SampleType> monoPartner { 1, 1 };

    JUCE_DECLARE_NON_COPYABLE(ProEqProcessor)
};

extern template class ProEqProcessor<float>;
} // namespace peq
