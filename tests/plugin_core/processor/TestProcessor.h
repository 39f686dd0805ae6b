/*
 * A test double of cmn::PluginProcessor that adds two parameters after the base's own, negates
 * every block it processes and counts or records each hook the base calls, so tests can drive the
 * base class and then inspect what reached the product. Tests set parameters by plain value
 * through setPlain, read them with getPlain, and read the order of delivered changes through
 * changes or changedIds. createEditor builds whatever editorFactory returns, and constantBuffer
 * gives the filled input blocks the tests process.
 */
#pragma once

#include <JuceHeader.h>

#include <functional>
#include <vector>

#include "plugin_core/processor/PluginProcessor.h"
#include "tests/support/MessagePump.h"

namespace test
{

// A small product of the tests' own: two parameters of its own after the framework's, an
// effect that is easy to tell from the dry signal (it negates), and a record of every hook
// call the base makes.
class TestProcessor : public cmn::PluginProcessor
{
public:
    // Handed to the base constructor as the layout callback, so these two ids exist beside the
    // framework's parameters from construction on.
    static void addParameters(ParameterLayout& layout)
    {
        layout.add(std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID { "threshold", 1 }, "Threshold", juce::NormalisableRange<float>(-60.0f, 10.0f, 1.0f), -18.0f));
        layout.add(std::make_unique<juce::AudioParameterChoice>(
            juce::ParameterID { "mode", 1 }, "Mode", juce::StringArray { "Stereo", "Mid", "Side" }, 0));
    }

    // The flags are only stored and handed back by getAnalyserFlags; the default of 0 is what most
    // tests construct with.
    explicit TestProcessor(int analyserFlags = 0)
        : cmn::PluginProcessor(addParameters), flags(analyserFlags)
    {
    }

    ~TestProcessor() override = default;

    // One handleParameterChange call as the base delivered it: the parameter id and the value
    // passed with it.
    struct Change
    {
        juce::String id;
        float value;
    };

    // Appended in call order and never cleared by this class, so a test reads or clears it between
    // its own steps.
    std::vector<Change> changes;
    int processedBlocks = 0;
    int bypassedBlocks = 0;
    int prepareCalls = 0;
    int releaseCalls = 0;
    int resetCalls = 0;
    int flags;
    // When empty, createEditor returns nullptr.
    std::function<juce::AudioProcessorEditor*()> editorFactory;

    void handlePrepareToPlay(double, int) override { ++prepareCalls; }
    void handleReleaseResources() override { ++releaseCalls; }
    void handleReset() override { ++resetCalls; }

    void handleProcessBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++processedBlocks;
        // A gain of -1 negates each sample, so a constant 0.5 input comes back as -0.5 from a
        // processed block, while a block handed to handleProcessBlockBypassed is left as it came.
        buffer.applyGain(-1.0f);
    }

    void handleProcessBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&) override { ++bypassedBlocks; }

    void handleParameterChange(const juce::String& id, float value) override { changes.push_back({ id, value }); }

    int getAnalyserFlags() const override { return flags; }
    juce::String getManualUrl() const override { return "https://example.invalid/manual"; }
    int getLogoResourceId() const override { return 1; }
    juce::String getPresetFileExtension() const override { return ".test_preset"; }
    // Reports success without writing anything, and hasDamagedFactoryPresets below always reports
    // no damage.
    bool installFactoryPresets(const juce::File&, cmn::FactoryPresetWrite) override { return true; }
    bool hasDamagedFactoryPresets(const juce::File&) override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return editorFactory ? editorFactory() : nullptr; }

    // Sets a parameter the way a control does, by its plain value.
    void setPlain(const juce::String& id, float plain)
    {
        // The id must name a registered parameter, one of the two above or one of the base's,
        // since the result is dereferenced at once.
        auto* parameter = parameters.getParameter(id);
        // The parameter's own range maps the plain value to 0..1 before it is set; for threshold,
        // -30 becomes (-30 + 60) / 70, about 0.4286.
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }

    float getPlain(const juce::String& id) const
    {
        // Reads the plain value, not the normalised one, from the atomic the state tree keeps for
        // this id.
        return parameters.getRawParameterValue(id)->load();
    }

    std::vector<juce::String> changedIds() const
    {
        // Ids in the order the changes arrived, duplicates kept, so a test can check both order
        // and count.
        std::vector<juce::String> ids;
        for (const auto& change : changes)
            ids.push_back(change.id);
        return ids;
    }
};

using sorvane_test::pumpUntil;

// Every sample of every channel holds value; the state fuzz test asks for 4 channels of 32 samples
// at 0.5.
inline juce::AudioBuffer<float> constantBuffer(int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, samples);
    return buffer;
}

} // namespace test
