// A bare processor with the two trees the side-chain equaliser listens to: "params" with the 21
// band parameters (and an undo manager) and "otherState" with the equaliser's view parameters.
#pragma once

#include "engine/eq/constants/EqViewParameters.h"
#include "product/processor/band_params/BandParameters.h"

#include <JuceHeader.h>
#include "plugin_core/processor/NullAudioProcessor.h"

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

    cmn::NullAudioProcessor bandOwner, viewOwner;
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
