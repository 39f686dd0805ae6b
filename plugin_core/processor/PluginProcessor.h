#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "controls/level/FftAnalyser.h"
#include "controls/level/LevelMeasurer.h"
#include "plugin_core/dialog/FullClientDialog.h"
#include "plugin_core/processor/DummyProcessor.h"
#include "plugin_core/processor/FlaggedAsyncUpdater.h"

namespace cmn
{

// Which factory presets an installation writes: every one of them, or only those that are
// missing or damaged (empty, or cut short by a write that stopped part-way).
enum class FactoryPresetWrite
{
    all,
    missingOrDamaged
};

// The framework's audio processor base; every product processor derives from it.
//
// It owns the automatable parameter tree "params" (framework parameters "in_level", "bypass",
// "out_level", then the product's), the editor-values tree "otherState" on a stub processor,
// the A/B state elements with the undo manager, the level measurers and display analysers,
// and turns parameter changes into smoothed gains:
//
//   any thread        parameterChanged   marks the parameter, triggers one async update
//   message thread    handleAsyncUpdate  converts each marked value, hands it to the audio
//                                        thread as the ramp's pending target, records it in
//                                        the current A/B element, calls handleParameterChange
//   audio thread      processBlock       pullRampTargets() at block start, then advances
//
// The state document and the A/B actions are implemented in PluginProcessorState.cpp and
// ABStateActions.cpp.
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public FlaggedAsyncUpdater,
                        public juce::ActionBroadcaster,
                        public juce::Timer
{
public:
    using ParameterLayout = juce::AudioProcessorValueTreeState::ParameterLayout;

    // The product's layout hook: appends the product's parameters after the framework's.
    using LayoutHook = std::function<void(ParameterLayout&)>;

    // Per-parameter change mark and smoothed, converted value.
    struct ParamRamp
    {
        // Set by parameterChanged on any thread; taken by the async update.
        std::atomic<bool> changed { false };

        // Converted value published by the message thread; the audio thread adopts it as the
        // ramp's target at the start of each block (pullTarget). A float store is atomic, so
        // the audio thread never sees a half-written target.
        std::atomic<float> pendingTarget { 0.0f };

        // Audio thread only (and preparation, while no block runs). Its length is
        // floor(0.05 x sample rate) steps once prepared, 0 steps (jumps) before.
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> ramp;

        void pullTarget() noexcept { ramp.setTargetValue(pendingTarget.load(std::memory_order_acquire)); }
        float getTarget() const noexcept { return pendingTarget.load(std::memory_order_acquire); }
    };

    class SwitchABStatesAction;
    class CopyABStatesAction;

    static constexpr int undoUnits = 30000;
    static constexpr int undoMinTransactions = 30;
    static constexpr double bypassRampSeconds = 0.075;
    static constexpr double parameterRampSeconds = 0.05;

    explicit PluginProcessor(const LayoutHook& createPluginParameters = {});
    ~PluginProcessor() override;

    //==============================================================================
    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;

    // juce::AudioProcessorValueTreeState::Listener: marks the parameter; the value is unused.
    void parameterChanged(const juce::String& parameterID, float newValue) override;
    // FlaggedAsyncUpdater: applies every marked change on the message thread.
    void handleAsyncUpdate() override;
    // juce::Timer: nothing to do.
    void timerCallback() override {}

    //==============================================================================
    // Hooks of the product
    virtual void handlePrepareToPlay(double sampleRate, int maximumBlockSize) = 0;
    virtual void handleReleaseResources() = 0;
    virtual void handleReset() {}
    virtual void handleProcessBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    virtual void handleProcessBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
    virtual void handleParameterChange(const juce::String& parameterID, float convertedValue) {}

    // The sample rates the product processes at (both ends included); at any other rate its
    // blocks pass silence. A host says so to the user.
    virtual juce::Range<double> getSupportedSampleRates() const
    {
        return { 0.0, std::numeric_limits<double>::max() };
    }

    // Input and output gain law: a value v of "in_level" or "out_level" means
    // 20 ln(v) + 6 dB (0.7408182 is 0 dB, 1 is +6 dB); at or below -100 dB the gain is 0.
    // Every other parameter passes unchanged.
    virtual float parameterValueToGain(const juce::String& parameterID, float plainValue);

    virtual void startAnalysers(bool keepExisting);
    virtual void stopAnalysers();

    virtual juce::String getProductName() const { return productName; }
    virtual juce::String getManualUrl() const = 0;
    virtual int getLogoResourceId() const = 0;
    virtual juce::String getPresetFileExtension() const = 0;
    // Puts the product's factory presets into `folder`, each file whole or not at all.
    // True when every one of them is in place afterwards.
    virtual bool installFactoryPresets(const juce::File& folder, FactoryPresetWrite which) = 0;
    // True when a factory preset file in `folder` is damaged: empty, or cut short.
    virtual bool hasDamagedFactoryPresets(const juce::File& folder) = 0;

    // State: see PluginProcessorState.cpp
    virtual void flushParameterState();
    virtual void writeStateToXml(juce::XmlElement& element);
    virtual void readStateFromXml(const juce::XmlElement& element);
    virtual bool isStateEqualTo(const juce::XmlElement& element);
    virtual const juce::XmlElement& getDefaultState() { return defaultState; }

    // Bit 1 asks for the input analyser, bit 2 for the output analyser; the whole word goes
    // to each analyser, which reads its mode bits from it.
    virtual int getAnalyserFlags() const { return 6; }

    //==============================================================================
    // Dialogs requested through the processor. They open a FullClientDialog over the active
    // editor, on the message thread (a call from another thread is posted there); while no
    // editor is open nothing is shown and the content is deleted.

    // Shows `content` (ownership passes here) titled `title`.
    virtual void showDialog(const juce::String& title, juce::Component* content,
                            const FullClientDialog::Options& options);
    // A message with a single "OK" button.
    void showErrorMessage(const juce::String& title, const juce::String& message);
    // A question with the given buttons. `callback` (owned from here on, may be null) gets
    // modalStateFinished with 1 for the first button, 2 for the second and so on; it is
    // deleted without a call when the question is closed otherwise or never shown.
    void showAskUser(const juce::String& title, const juce::String& message,
                     const juce::StringArray& buttons, juce::ModalComponentManager::Callback* callback);

    //==============================================================================
    // Audio thread, at the start of each block: adopts every target published by the async
    // update. The default processBlock calls it; a product that replaces processBlock calls it
    // first thing, before reading any ramp.
    void pullRampTargets() noexcept;

    // Not on the audio thread (construction and preparation): converts every parameter's
    // current value, publishes it as the ramp's target and sets the ramp there without
    // smoothing.
    void publishCurrentTargets();

    // The current A/B element: stateB while bState, else stateA.
    juce::XmlElement& getCurrentABState() noexcept { return bState ? stateB : stateA; }
    juce::XmlElement& getOtherABState() noexcept { return bState ? stateA : stateB; }

    //==============================================================================
    // Members other parts of the framework and the product use directly.

    std::function<void(juce::XmlElement&)> loadStateHook;
    std::function<void(juce::XmlElement&)> saveStateHook;

    // Declared ahead of the trees because both trees hold a pointer to it.
    juce::UndoManager undoManager { undoUnits, undoMinTransactions };

    juce::AudioProcessorValueTreeState parameters;
    DummyProcessor dummyProcessor;
    juce::AudioProcessorValueTreeState otherParameters;

    juce::XmlElement stateA { "ab_state" };
    juce::XmlElement stateB { "ab_state" };
    bool bState = false;

    int editorWidth = -1;
    int editorHeight = -1;
    float controlPanelX = 0.5f;
    float controlPanelY = 0.0f;
    bool controlPanelCollapsed = false;

    std::vector<float> gridFrequencies { 20.0f, 40.0f, 80.0f, 160.0f, 320.0f, 640.0f,
                                         1250.0f, 2500.0f, 5000.0f, 10000.0f, 20000.0f };

    juce::ReferenceCountedObjectPtr<LevelMeasurer> inputMeasurer;
    juce::ReferenceCountedObjectPtr<LevelMeasurer> outputMeasurer;

    double lastSampleRate = 44100.0;
    int lastBlockSize = 1024;

    juce::AudioBuffer<float> dryBuffer;

    // Written only under analyserLock, and then through std::atomic_store, so that displays on
    // other threads can take a reference with getInputAnalyser() / getOutputAnalyser() without
    // the lock the audio thread takes every block. The audio thread reads them under the lock.
    std::shared_ptr<FftAnalyser<float>> inputAnalyser;
    std::shared_ptr<FftAnalyser<float>> outputAnalyser;
    juce::CriticalSection analyserLock;

    // Any thread: the current display analysers, kept alive for as long as the caller holds the
    // reference (a replaced or stopped analyser has its thread stopped, then goes with the last
    // reference). Either may be null.
    std::shared_ptr<FftAnalyser<float>> getInputAnalyser() const { return std::atomic_load(&inputAnalyser); }
    std::shared_ptr<FftAnalyser<float>> getOutputAnalyser() const { return std::atomic_load(&outputAnalyser); }

    // Bypass crossfade: 1 = effect audible, 0 = dry. Audio thread only.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bypassRamp;

    // One entry per parameter of "params", made at construction; never changes shape, so
    // lookups need no lock. Ordered by parameter ID.
    std::map<juce::String, ParamRamp> parameterRamps;
    // The same entries in a flat list, for the audio thread's walk at every block start.
    std::vector<ParamRamp*> rampList;

    juce::String productName;
    juce::String currentPresetUid;
    juce::XmlElement defaultState;

    // Set by processBlockBypassed for the one block it forwards.
    bool hostBypassed = false;

protected:
    // The ramp of a parameter of "params", or null. The map never changes shape after
    // construction; the audio thread uses the pointers cached below instead of looking up.
    ParamRamp* findRamp(const juce::String& parameterID) noexcept;

    // Audio thread, while the bypass ramp moves: blends `wet` towards dryBuffer, one ramp step
    // per sample over every channel of `wet` (dryBuffer has at least as many channels and
    // samples).
    void crossfadeBypass(juce::AudioBuffer<float>& wet, int numSamples) noexcept;

    // Audio thread, end of a block whose result is `wet`: applies the "out_level" ramp to it,
    // feeds the level measurers (dryBuffer in, `wet` out) and the display analysers, and
    // clears hostBypassed. The analysers are skipped for this block when the message thread is
    // swapping them.
    void finishBlock(juce::AudioBuffer<float>& wet, int numSamples);

    // Looked up once at construction, so the audio thread does no lookups by name.
    ParamRamp* inLevelRamp = nullptr;
    ParamRamp* outLevelRamp = nullptr;
    // Plain value of "bypass", read by the audio thread once per block.
    std::atomic<float>* bypassValue = nullptr;

private:
    static BusesProperties makeBusesProperties();
    ParameterLayout createParameterLayout(const LayoutHook& createPluginParameters);
    void applyStoredParameterTree(const juce::XmlElement& paramsElement);
    void readEditorState(const juce::XmlElement& otherStateElement);
    void showQuestion(const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                      std::shared_ptr<juce::ModalComponentManager::Callback> callback);

    JUCE_DECLARE_WEAK_REFERENCEABLE(PluginProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};

} // namespace cmn

#include "plugin_core/processor/SwitchABStatesAction.h"
#include "plugin_core/processor/CopyABStatesAction.h"
