#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <limits>
#include <memory>

#include "engine/compressor/CompressorEngine.h"
#include "engine/eq/ProEqController.h"
#include "engine/meters/GrMeterProcessor.h"
#include "engine/meters/MeterProcessor.h"
#include "plugin_core/processor/PluginProcessor.h"

// The product's audio processor. On top of the framework base it owns the normal and the easy
// compressor engine, the side-chain equaliser and the side-chain / gain-reduction meters.
// The engines' taps (installed at preparation) feed the side-chain input meter and the
// equaliser before detection, and the gain-reduction and side-chain output meters after it.
class SorvaneProcessor : public cmn::PluginProcessor
{
public:
    SorvaneProcessor();
    ~SorvaneProcessor() override;

    // juce::AudioProcessor
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    juce::AudioProcessorEditor* createEditor() override;
    void processorLayoutsChanged() override {}
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;

    // Framework hooks
    void handlePrepareToPlay(double sampleRate, int maximumBlockSize) override;
    juce::Range<double> getSupportedSampleRates() const override { return { 44100.0, 192000.0 }; }
    void handleReleaseResources() override;
    void handleProcessBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void handleParameterChange(const juce::String& parameterID, float convertedValue) override;
    float parameterValueToGain(const juce::String& parameterID, float plainValue) override;
    juce::String getManualUrl() const override;
    int getLogoResourceId() const override { return 1; }
    juce::String getPresetFileExtension() const override;
    // Factory presets: SorvaneFactoryPresets.cpp.
    bool installFactoryPresets(const juce::File& folder, cmn::FactoryPresetWrite which) override;
    bool hasDamagedFactoryPresets(const juce::File& folder) override;
    int getAnalyserFlags() const override { return 35; }

    // Turns one plain parameter value into engine settings, under processorLock.
    void applyParameter(const juce::String& parameterID, float value);

    // Both engines put the detector signal out in place of the compressed one while audition
    // is on. Off at construction and never saved: the side-chain panel's toggle drives it.
    void setAudition(bool shouldAudition) noexcept;
    bool isAuditioning() const noexcept { return normalEngine != nullptr && normalEngine->audition.load(); }

    // Output tap body: the gain-reduction meter and the side-chain output meter.
    void feedGainReductionMeters(CompressorEngine& engine, const juce::AudioBuffer<float>& sideChain);

    // Audio thread: queues a block for a level meter and wakes its worker when enough is queued.
    static void pushMeterFifo(mtr::MeterProcessor<float>& meter, const juce::AudioBuffer<float>& buffer, int channels);

    // The parameters the transfer-curve plot draws from (the curve, its marks and the mode).
    static constexpr const char* transferCurveParameterIds[] = { "threshold", "easy_power", "easy_vocal", "ratio",
                                                                 "knee", "knee_depth", "knee_slope", "knee_range" };
    static bool isTransferCurveParameter(const juce::String& parameterID);

    // Told after the dispatch of a transfer-curve parameter has reached the engines, so that a
    // curve built from the engine's settings is built again from the new ones: at once when the
    // dispatch runs on the message thread (it always does there), else by a change message.
    juce::ChangeBroadcaster transferCurveChanges;

    // The plot mask the editor last chose (-1: none yet); saved with the state, which a host may
    // ask for on any thread.
    std::atomic<int> showPlots { -1 };
    juce::AudioBuffer<float> inputCopy;
    juce::AudioBuffer<float> mainBuffer;
    juce::AudioBuffer<float> sideChainBuffer;
    int lastEasyMode = -1;
    juce::CriticalSection processorLock;
    std::unique_ptr<CompressorEngine> normalEngine;
    std::unique_ptr<CompressorEngine> easyEngine;
    bool sideChainAvailable = false;
    std::atomic<bool> sampleRateSupported { false };
    std::atomic<bool> prepared { false };
    std::unique_ptr<peq::ProEqController<float>> eqController;
    std::unique_ptr<mtr::MeterProcessor<float>> scInputMeter;
    std::unique_ptr<mtr::MeterProcessor<float>> scOutputMeter;
    std::unique_ptr<mtr::GrMeterProcessor> grMeter;

private:
    void installTaps(CompressorEngine& engine);
    void inputTap(CompressorEngine* engine, juce::AudioBuffer<float>& sideChain);
    void routeInput(int numSamples, bool externalSideChain);
    // Side chain for a block whose main pair is processed in the host's buffer; false (and
    // nothing done) for layouts that need the main pair routed from a copy of the input.
    bool routeInPlace(juce::AudioBuffer<float>& buffer, int numSamples, bool externalSideChain);

    // Sizes the block buffers for the largest block the host announced.
    void allocateBlockBuffers(int maximumBlockSize);

    // Looked up once at construction so that the audio thread does no lookups by name (the
    // base caches "in_level", "out_level" and "bypass").
    ParamRamp* dryWetRamp = nullptr;
    ParamRamp* easyPowerRamp = nullptr;
    std::atomic<float>* externalSideChainParameter = nullptr;

    // Audio thread only. Gain-reduction meter updates that found the meter's lock taken by the
    // display: the time they covered and the deepest reduction per channel, carried into the
    // next update that gets the lock. noPendingReduction means none was carried.
    static constexpr float noPendingReduction = std::numeric_limits<float>::max();
    float pendingMeterSeconds = 0.0f;
    float pendingReduction[2] { noPendingReduction, noPendingReduction };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvaneProcessor)
};

// The application's processor factory: a new SorvaneProcessor, owned by the caller.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
