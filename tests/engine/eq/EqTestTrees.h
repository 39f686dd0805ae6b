// A bare processor with the two trees the side-chain equaliser listens to: "params" with the 21
// band parameters (and an undo manager) and "otherState" with the equaliser's view parameters.
#pragma once

#include "engine/eq/constants/EqViewParameters.h"
#include "product/processor/band_params/BandParameters.h"

#include <JuceHeader.h>

class EqTestProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "eq test"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

struct EqTestTrees
{
    static juce::AudioProcessorValueTreeState::ParameterLayout bandLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (auto& p : createSideChainBandParameters())
            layout.add(std::move(p));
        return layout;
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout viewLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        auto params = peq::addEqPanelParameters();
        for (auto& p : params)
            layout.add(std::move(p));
        return layout;
    }

    EqTestProcessor bandOwner, viewOwner;
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState params { bandOwner, &undo, "params", bandLayout() };
    juce::AudioProcessorValueTreeState view { viewOwner, nullptr, "otherState", viewLayout() };

    float plain(const char* id) const { return params.getRawParameterValue(id)->load(); }
    float viewPlain(const char* id) const { return view.getRawParameterValue(id)->load(); }

    void setPlain(juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        auto* p = tree.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }
};
