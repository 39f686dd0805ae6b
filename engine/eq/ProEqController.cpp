/*
 * Writes whole equaliser bands as host-visible parameter changes. A settings record is adjusted
 * for its type and limits, then turned into normalised values, and each value is written as its
 * own begin, set and end gesture. The processor's band listener then redesigns the filters from
 * those writes. The controller shares ownership of the processor and stops the processor listening
 * to the trees when the controller is destroyed.
 */
#include "engine/eq/ProEqController.h"
#include "engine/eq/constants/BandParamIDs.h"
#include "engine/eq/constants/EqConstants.h"

#include <utility>
#include <vector>

namespace peq
{
namespace
{
void writeAsGesture(juce::RangedAudioParameter* parameter, float normalised)
{
    // A missing parameter is skipped silently, so the band's other values are still written.
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalised);
    parameter->endChangeGesture();
}

float gainForType(int type, float gain)
{
    switch (type)
    {
        case 0: return gain;        // Peak: the level at the centre
        case 1:
        case 3: return 2.0f * gain; // shelves reach twice the level they have at the corner
        // Every other type gets 0 dB, whatever gain the record held.
        default: return 0.0f;
    }
}
} // namespace

template <typename SampleType>
ProEqController<SampleType>::ProEqController(juce::AudioProcessorValueTreeState& parameterTree,
                                             juce::AudioProcessorValueTreeState& viewTree)
    : processor(std::make_shared<ProEqProcessor<SampleType>>(parameterTree, viewTree))
{
}

template <typename SampleType>
ProEqController<SampleType>::~ProEqController()
{
    processor->stopListening();
}

template <typename SampleType>
void ProEqController<SampleType>::setBand(int band, BandSettings& record, bool select)
{
    auto& params = *processor->parameters;
    if (params.undoManager != nullptr)
        params.undoManager->beginNewTransaction();

    // Type 9 is resolved first so that the gain mapping below uses the real type; for example, 30
    // Hz becomes a low shelf.
    if (record.type == 9)
        record.type = BandSettings::typeForFrequency(record.freq);

    float g = gainForType(record.type, record.gain);
    // The clamp comes after the mapping: a low shelf of 20 dB maps to 40 dB and is held at the
    // default maxGain of 30.
    g = std::max(record.minGain, std::min(g, record.maxGain));
    record.gain = g;

    // Choice and index parameters are normalised by their count minus one; for example, a slope of
    // 24 dB/oct is index 2, so it is written as 2 / (n - 1) for n slopes.
    const std::vector<std::pair<const char*, float>> values {
        { "used", 1.0f },
        { "powered", record.powered ? 1.0f : 0.0f },
        { "type", (float) record.type / (float) (filterTypes.size() - 1) },
        { "freq", freqRange.convertTo0to1(record.freq) },
        { "gain", gainRange.convertTo0to1(g) },
        { "q", qRange.convertTo0to1(record.q) },
        { "slope", (float) BandSettings::slopeIndex(record.slope) / (float) (filterSlopes.size() - 1) },
    };

    for (const auto& [name, value] : values)
        writeAsGesture(params.getParameter(juce::String(makeBandParamID(name, (unsigned long) band))), value);

    if (select)
    {
        auto& viewTree = *processor->view;
        writeAsGesture(viewTree.getParameter("highlighted_band_idx"), highlightedBandRange.convertTo0to1((float) band));
        writeAsGesture(viewTree.getParameter("selected_band_idx"), (float) band / (float) (bandNumbers.size() - 1));
    }

    std::swap(bands[(size_t) band], record);
}

template <typename SampleType>
void ProEqController<SampleType>::writeStartingBands()
{
    if (auto* range = processor->view->getParameter("maximum_db"))
        writeAsGesture(range, range->convertTo0to1(2.0f));

    struct Start
    {
        int type;
        float freq, slope;
        bool editable; // type, gain and Q editable; otherwise the wheel edits the slope
    };
    static constexpr Start starts[] { { 4, 100.0f, 24.0f, false }, { 0, 700.0f, 12.0f, true }, { 2, 5000.0f, 24.0f, false } };

    // Each starting band is written without selecting it, so the highlighted and selected band
    // parameters keep their values.
    for (int band = 0; band < 3; ++band)
    {
        BandSettings record;
        record.used = true;
        record.powered = false;
        record.type = starts[band].type;
        record.freq = starts[band].freq;
        record.gain = 0.0f;
        record.q = 0.707f;
        record.slope = starts[band].slope;
        record.routing = 0;
        record.minGain = -30.0f;
        record.maxGain = 30.0f;
        record.canEditType = record.canEditGain = record.canEditQ = starts[band].editable;
        record.wheelEditsSlope = ! starts[band].editable;
        setBand(band, record, false);
    }
}

template class ProEqController<float>;
} // namespace peq
