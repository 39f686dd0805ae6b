// The handle through which the owner and the equaliser editor reach the side-chain equaliser:
// it shares the processor and writes whole bands through the parameter tree.
#pragma once

#include "engine/eq/BandSettings.h"
#include "engine/eq/ProEqProcessor.h"

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <memory>

namespace peq
{
template <typename SampleType>
class ProEqController : public juce::AsyncUpdater
{
public:
    // Creates the processor over the owner's trees "params" (band parameters) and "otherState"
    // (view parameters); every band record starts at the defaults of BandSettings.
    ProEqController(juce::AudioProcessorValueTreeState& parameterTree, juce::AudioProcessorValueTreeState& viewTree);
    // The processor stops listening to the trees here, on the owner's thread while the trees
    // exist, whoever else still shares it.
    ~ProEqController() override;

    void handleAsyncUpdate() override {}

    // Writes a whole band through the parameter tree, one change gesture per parameter, after a
    // new undo transaction. A type of 9 is replaced by a type chosen from the frequency; the gain
    // is mapped to the type's level at the band frequency and clamped to the record's limits.
    // With select, the band also becomes highlighted and selected. The controller keeps the
    // record as written; the caller gets the previous one back in `record`.
    void setBand(int band, BandSettings& record, bool select);

    // The display range of 30 dB and the three starting bands, all used and switched off:
    // a 24 dB/oct high pass at 100 Hz, a peak at 700 Hz and a 24 dB/oct low pass at 5 kHz.
    void writeStartingBands();

    std::shared_ptr<ProEqProcessor<SampleType>> processor;
    std::array<BandSettings, ProEqProcessor<SampleType>::numBands> bands;
    std::atomic<bool> prepared { false }; // set by the owner after preparing, cleared at release

    JUCE_DECLARE_NON_COPYABLE(ProEqController)
};

extern template class ProEqController<float>;
} // namespace peq
