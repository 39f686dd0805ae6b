// A bare processor with the two trees the side-chain equaliser listens to: "params" with the 21
// band parameters (and an undo manager) and "otherState" with the equaliser's view parameters.
// The band parameters are plain ones built from the equaliser's own ID scheme, choice lists,
// ranges and defaults; an owner's layout (the product's, with its names and flags) can be given
// in their place.
#pragma once

#include "engine/eq/constants/BandParamIDs.h"
#include "engine/eq/constants/EqConstants.h"
#include "engine/eq/constants/EqViewParameters.h"

#include <JuceHeader.h>
#include <iterator>
#include "plugin_core/processor/NullAudioProcessor.h"

struct EqTestTrees
{
    static juce::AudioProcessorValueTreeState::ParameterLayout bandLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (unsigned long band = 0; band < 3; ++band)
        {
            for (size_t i = 0; i < std::size(peq::bandParameterNames); ++i)
            {
                const juce::String name(peq::bandParameterNames[i]);
                const juce::ParameterID id { juce::String(peq::makeBandParamID(name.toStdString(), band)), 1 };
                const float value = peq::bandParameterDefaults[i];
                if (name == "used" || name == "powered")
                    layout.add(std::make_unique<juce::AudioParameterBool>(id, id.getParamID(), value != 0.0f));
                else if (name == "type" || name == "slope")
                    layout.add(std::make_unique<juce::AudioParameterChoice>(
                        id, id.getParamID(), name == "type" ? peq::filterTypes : peq::filterSlopes, (int) value));
                else
                    layout.add(std::make_unique<juce::AudioParameterFloat>(
                        id, id.getParamID(),
                        name == "freq" ? peq::freqRange : name == "gain" ? peq::gainRange : peq::qRange, value));
            }
        }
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

    explicit EqTestTrees(juce::AudioProcessorValueTreeState::ParameterLayout bands = bandLayout())
        : params(bandOwner, &undo, "params", std::move(bands))
    {
    }

    cmn::NullAudioProcessor bandOwner, viewOwner;
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState params;
    juce::AudioProcessorValueTreeState view { viewOwner, nullptr, "otherState", viewLayout() };

    float plain(const char* id) const { return params.getRawParameterValue(id)->load(); }
    float viewPlain(const char* id) const { return view.getRawParameterValue(id)->load(); }

    void setPlain(juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        auto* p = tree.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }
};
