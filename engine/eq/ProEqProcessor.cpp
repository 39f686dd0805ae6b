/*
 * Runs the side-chain equaliser on the audio thread and keeps its bands in step with the parameter
 * trees. FiltersAttach turns each band parameter change into a redesign of that band's audio and
 * display filters, then tells the band listeners; ChoreAttach forwards the analyser view settings.
 * process forms a left/right pair, delays it by one unit, feeds the analysers and runs the active
 * bands in pieces that stop at unit boundaries.
 */
#include "engine/eq/ProEqProcessor.h"
#include "engine/eq/constants/BandParamIDs.h"
#include "engine/eq/constants/EqConstants.h"

#include <cstring>

namespace peq
{
namespace
{
const char* const viewParameterIDs[] { "fft_in_on", "fft_out_on", "fft_side_on", "fft_speed",
                                       "fft_tilt", "conflict_on", "conflict_strength", "conflict_scale" };
} // namespace

//==============================================================================
template <typename SampleType>
ProEqProcessor<SampleType>::ChoreAttach::ChoreAttach(ProEqProcessor& owner)
    : processor(&owner), control(owner.inOutAnalyzer, owner.conflictAnalyzer)
{
}

template <typename SampleType>
ProEqProcessor<SampleType>::ChoreAttach::~ChoreAttach()
{
    setListening(false);
}

template <typename SampleType>
void ProEqProcessor<SampleType>::ChoreAttach::setListening(bool shouldListen)
{
    // The flag makes repeated calls harmless: the destructor's call after stopListening does
    // nothing.
    if (shouldListen == listening)
        return;
    listening = shouldListen;
    for (auto* id : viewParameterIDs)
    {
        if (shouldListen)
            processor->view->addParameterListener(id, this);
        else
            processor->view->removeParameterListener(id, this);
    }
}

template <typename SampleType>
void ProEqProcessor<SampleType>::ChoreAttach::parameterChanged(const juce::String& id, float value)
{
    // A switch turned on from Off enables its channel; at On the channel decays with the current
    // speed, at Frz it only rises; speed changes leave frozen channels alone.
    control.parameterChanged(id, value);
}

//==============================================================================
template <typename SampleType>
ProEqProcessor<SampleType>::FiltersAttach::FiltersAttach(ProEqProcessor& owner)
    : processor(&owner), bandStates(owner.bands.data())
{
}

template <typename SampleType>
ProEqProcessor<SampleType>::FiltersAttach::~FiltersAttach()
{
    setListening(false);
}

template <typename SampleType>
void ProEqProcessor<SampleType>::FiltersAttach::setListening(bool shouldListen)
{
    if (shouldListen == listening)
        return;
    listening = shouldListen;
    for (unsigned long band = 0; band < (unsigned long) numBands; ++band)
    {
        for (auto* name : bandParameterNames)
        {
            const juce::String id(makeBandParamID(name, band));
            if (shouldListen)
                processor->parameters->addParameterListener(id, this);
            else
                processor->parameters->removeParameterListener(id, this);
        }
    }
}

template <typename SampleType>
void ProEqProcessor<SampleType>::FiltersAttach::parameterChanged(const juce::String& id, float value)
{
    // An ID that does not split into a name and a band in range is ignored.
    const auto [name, band] = splitBandParamID(id);
    if (name.isEmpty() || band < 0 || band >= numBands)
        return;

    applyChange(bandStates[band], name, value);

    // Only now, with the band's filters redesigned, do the listeners hear of it: a curve drawn
    // on their word shows the new band.
    processor->bandListeners.call([band = band, &name = name](BandListener& l) { l.bandChanged(band, name); });
}

template <typename SampleType>
void ProEqProcessor<SampleType>::FiltersAttach::applyChange(BandState& state, const juce::String& name, float value)
{
    auto& display = state.displayFilter;
    auto& audio = state.audioFilter;

    // These flags need no redesign: runBands reads them on each block to pick the active bands.
    if (name == "used")
    {
        state.used.store(value != 0.0f);
    }
    else if (name == "powered")
    {
        state.off.store(value == 0.0f);
    }
    else if (name == "type")
    {
        const int type = (int) value;
        for (auto* f : { &display, &audio })
        {
            // The old section states were built by a different filter shape, so they are zeroed
            // before the new design goes in.
            f->resetStates();
            f->setType(type);
            f->design();
        }
    }
    else if (name == "slope")
    {
        const auto order = (size_t) slopeOrders[juce::jlimit(0, 6, (int) value)];
        for (auto* f : { &display, &audio })
        {
            f->setOrder(order);
            f->design();
        }
    }
    else if (name == "freq")
    {
        // No separate design call is needed, because setFrequency stores and designs in one step.
        display.setFrequency(value);
        audio.setFrequency(value);
    }
    else if (name == "gain")
    {
        for (auto* f : { &display, &audio })
        {
            f->setGain(value);
            // The gain is always stored, but only types that use it redesign, so moving the gain
            // of a pass or notch band skips a redesign.
            if (BandFilter::typeHasGain(f->type.load()))
                f->design();
        }
    }
    else if (name == "q")
    {
        for (auto* f : { &display, &audio })
        {
            f->setQ(value);
            f->design();
        }
    }
}

//==============================================================================
template <typename SampleType>
ProEqProcessor<SampleType>::ProEqProcessor(juce::AudioProcessorValueTreeState& parameterTree,
                                           juce::AudioProcessorValueTreeState& viewTree)
    : parameters(&parameterTree), view(&viewTree)
{
    delayLine.clear();

    // Apply every band parameter's layout default, whatever the tree holds now; the owner
    // writes its starting bands through the controller afterwards.
    filtersAttach = std::make_unique<FiltersAttach>(*this);
    // The defaults go straight into parameterChanged, so every band filter is designed now rather
    // than on the tree's next change; no band listener can be registered yet, so only the filters
    // react.
    filtersAttach->setListening(true);
    for (unsigned long band = 0; band < (unsigned long) numBands; ++band)
        for (size_t i = 0; i < std::size(bandParameterNames); ++i)
            filtersAttach->parameterChanged(juce::String(makeBandParamID(bandParameterNames[i], band)),
                                            bandParameterDefaults[i]);

    choreAttach = std::make_unique<ChoreAttach>(*this);
    choreAttach->setListening(true);
}

template <typename SampleType>
ProEqProcessor<SampleType>::~ProEqProcessor()
{
    // Each attachment's destructor unsubscribes from its tree, so the trees must still exist here
    // unless stopListening ran first.
    filtersAttach.reset();
    choreAttach.reset();
}

template <typename SampleType>
void ProEqProcessor<SampleType>::stopListening()
{
    filtersAttach->setListening(false);
    choreAttach->setListening(false);
}

template <typename SampleType>
void ProEqProcessor<SampleType>::prepare(double sampleRate, int maximumBlockSize)
{
    // The unit loop needs at least one sample per unit.
    unitLength = std::max(1, (int) (0.001 * sampleRate));
    // At 48 kHz the units and the delay are 48 samples; 44.1 kHz truncates to 44; any rate under 2
    // kHz gives one-sample units and no delay.
    delayLength = unitLength >= 2 ? unitLength : 0;
    unitPhase = 0;

    delayLine.setSize(2, std::max(1, delayLength));
    delayLine.clear();
    delayTail.setSize(1, std::max(1, delayLength));
    // The partner buffer is sized for the host's largest block here, so the audio thread normally
    // need not allocate.
    monoPartner.setSize(1, std::max(1, maximumBlockSize), false, false, true);

    // The band filters and the analysers are prepared for one unit at a time and always two
    // channels.
    const juce::dsp::ProcessSpec bandSpec { sampleRate, (juce::uint32) unitLength, 2 };
    for (auto& band : bands)
    {
        band.audioFilter.prepare(bandSpec);
        band.displayFilter.prepare(bandSpec);
    }

    inOutAnalyzer.prepare(bandSpec);
    conflictAnalyzer.prepare(bandSpec);
}

template <typename SampleType>
void ProEqProcessor<SampleType>::reset()
{
    for (auto& band : bands)
        band.audioFilter.resetStates();

    inOutAnalyzer.resetChannels();
    resetAnalyzerChannel(conflictAnalyzer.channelA);
    resetAnalyzerChannel(conflictAnalyzer.channelB);
    conflictAnalyzer.clearCurve();
    // The in/out channels were reset above; flag them so the displays redraw their empty curves.
    for (auto* channel : { &inOutAnalyzer.inputChannel, &inOutAnalyzer.outputChannel, &inOutAnalyzer.sideChannel })
        channel->newData = true;
}

template <typename SampleType>
void ProEqProcessor<SampleType>::delayByOneUnit(SampleType* x, int channel, int n) noexcept
{
    // Worked example with d = 3: a block [a b c d e] with line [p q r] becomes block [p q r a b]
    // and line [c d e]; a short block [a b] becomes [p q] and leaves the line as [r a b].
    const int d = delayLength;
    if (d == 0)
        return;

    auto* line = delayLine.getWritePointer(channel);
    // The tail holds the samples that will become the line's new contents, because both the block
    // and the line are overwritten before that copy.
    auto* tail = delayTail.getWritePointer(0);
    constexpr auto size = sizeof(SampleType);

    if (n >= d)
    {
        std::memcpy(tail, x + n - d, (size_t) d * size);
        std::memmove(x + d, x, (size_t) (n - d) * size);
        std::memcpy(x, line, (size_t) d * size);
        std::memcpy(line, tail, (size_t) d * size);
    }
    else
    {
        std::memcpy(tail, x, (size_t) n * size);
        std::memcpy(x, line, (size_t) n * size);
        std::memmove(line, line + n, (size_t) (d - n) * size);
        std::memcpy(line + d - n, tail, (size_t) n * size);
    }
}

template <typename SampleType>
void ProEqProcessor<SampleType>::runBands(SampleType* left, SampleType* right, int n) noexcept
{
    // Only bands that are marked used and not switched off take part; they run in array order,
    // each on the previous band's output.
    BandFilter* active[numBands];
    int count = 0;
    for (auto& band : bands)
        if (band.used.load() && ! band.off.load())
            active[count++] = &band.audioFilter;

    if (count == 0)
    {
        // The phase advances even with no active band, so the units stay aligned to the stream;
        // 64-bit arithmetic keeps the sum from overflowing.
        unitPhase = (int) (((juce::int64) unitPhase + n) % unitLength);
        return;
    }

    // In pieces that end where the units end, each band after the other.
    for (int done = 0; done < n;)
    {
        // Example with a unit of 48, a phase of 40 and a block of 100: pieces of 8 and 48 each end
        // a unit and are flushed, then 44 samples leave the phase at 44.
        const int piece = std::min(n - done, unitLength - unitPhase);
        const bool endsUnit = unitPhase + piece == unitLength;
        for (int b = 0; b < count; ++b)
            active[b]->processPair(left + done, right + done, piece, endsUnit);
        unitPhase = endsUnit ? 0 : unitPhase + piece;
        done += piece;
    }
}

template <typename SampleType>
void ProEqProcessor<SampleType>::feedAnalysersBeforeBands(const juce::AudioBuffer<SampleType>& mainUnit,
                                                          const juce::AudioBuffer<SampleType>& sideUnit)
{
    // Before the bands run, the input, side and conflict B analysers see the delayed but
    // unfiltered signal.
    inOutAnalyzer.pushInput(mainUnit, 2);
    inOutAnalyzer.pushSide(sideUnit, 2);
    conflictAnalyzer.pushB(sideUnit, 2);
}

template <typename SampleType>
void ProEqProcessor<SampleType>::feedAnalysersAfterBands(const juce::AudioBuffer<SampleType>& mainUnit)
{
    // After the bands, the same memory holds the filtered signal, which becomes the output and the
    // conflict A input; only then are the analysers asked whether to notify.
    inOutAnalyzer.pushOutput(mainUnit, 2);
    conflictAnalyzer.pushA(mainUnit, 2);
    inOutAnalyzer.notifyIfReady();
    conflictAnalyzer.notifyIfReady();
}

template <typename SampleType>
void ProEqProcessor<SampleType>::process(juce::AudioBuffer<SampleType>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    if (channels < 1 || n < 1)
        return;

    // The pair is filtered where it lies; a mono channel's partner is a copy of it.
    SampleType* left = buffer.getWritePointer(0);
    SampleType* right = nullptr;
    if (channels >= 2)
    {
        right = buffer.getWritePointer(1);
    }
    else
    {
        if (monoPartner.getNumSamples() < n)
            monoPartner.setSize(1, n, false, false, true); // only for blocks beyond the prepared size
        right = monoPartner.getWritePointer(0);
        std::memcpy(right, left, (size_t) n * sizeof(SampleType));
    }

    // Channels 0 and 1 keep separate lines in delayLine; the shared tail buffer can be reused
    // because the two calls run one after the other.
    delayByOneUnit(left, 0, n);
    delayByOneUnit(right, 1, n);

    SampleType* pairChannels[] { left, right };
    // The buffer refers to the two channel pointers without copying, so the analysers and the
    // bands all act on the same samples in place.
    const juce::AudioBuffer<SampleType> pair(pairChannels, 2, n);

    // The pair serves as both the main and the side input, so the side spectrum shows the same
    // delayed signal as the input.
    feedAnalysersBeforeBands(pair, pair);
    runBands(left, right, n);
    feedAnalysersAfterBands(pair);
}

template class ProEqProcessor<float>;
} // namespace peq
