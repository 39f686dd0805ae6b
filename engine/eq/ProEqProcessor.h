// The side-chain equaliser's signal object: three parameter-driven bands that filter the
// detector pair in units of one millisecond, with the analysers fed before and after the bands.
// It follows the band parameters of the product's tree "params" and the equaliser's view
// parameters of "otherState" through two listeners.
#pragma once

#include "engine/analysers/AnalyserViewControl.h"
#include "engine/analysers/ConflictAnalyzer.h"
#include "engine/analysers/PrePostFFTAnalyzer.h"
#include "engine/eq/BandState.h"
#include "engine/eq/FifoDelay.h"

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
    static constexpr int numBands = 3;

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
        bool listening = false;
    };

    ProEqProcessor(juce::AudioProcessorValueTreeState& parameterTree, juce::AudioProcessorValueTreeState& viewTree);
    ~ProEqProcessor() override;

    void handleAsyncUpdate() override {}

    // Sizes the unit delay for one-millisecond units and prepares the band filters for them.
    void prepare(double sampleRate, int maximumBlockSize);

    // Clears the audio filters' states (the display filters keep theirs) and the analyser
    // channels; the in/out channels then report new (empty) data so displays redraw.
    void reset();

    // Filters the first two channels of the buffer in place, delayed by one unit; a mono buffer
    // is filtered as a pair of equal channels. Further channels are left as they are.
    void process(juce::AudioBuffer<SampleType>& buffer);

    // Samples per unit (one millisecond) of the last preparation.
    int getUnitLength() const { return unitLength; }

    std::array<BandState, numBands> bands;
    std::array<std::atomic<int>, numBands> routing {}; // 0 Stereo; no routing parameter exists here
    juce::AudioBuffer<SampleType> workingBuffer { 4, 441 };
    FifoDelay unitDelay { 1 };
    std::array<float, 800> summedResponse {}; // used only by the editor's summing thread
    PrePostFFTAnalyzer<SampleType> inOutAnalyzer;   // input, output and side spectra
    ConflictAnalyzer<SampleType> conflictAnalyzer;  // output against side input

    juce::AudioProcessorValueTreeState* parameters;
    juce::AudioProcessorValueTreeState* view;
    std::unique_ptr<ChoreAttach> choreAttach;
    std::unique_ptr<FiltersAttach> filtersAttach;

private:
    void processBand(BandState& band, juce::AudioBuffer<SampleType>& signal);
    void feedAnalysersBeforeBands(const juce::AudioBuffer<SampleType>& mainUnit,
                                  const juce::AudioBuffer<SampleType>& sideUnit);
    void feedAnalysersAfterBands(const juce::AudioBuffer<SampleType>& mainUnit);

    int unitLength = 1;

    JUCE_DECLARE_NON_COPYABLE(ProEqProcessor)
};

extern template class ProEqProcessor<float>;
} // namespace peq
