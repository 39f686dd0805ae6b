/*
 * Builds the plugin's automatable parameter set. createCompressorParameters allocates each
 * parameter and wraps it in a unique_ptr, in a fixed order. createPluginParameters hands that
 * list, and then the side-chain band list, to the framework's layout. The order of the add calls
 * below is the order the parameters take in the layout.
 */
#include "product/processor/params/PluginParameters.h"

#include "product/processor/band_params/BandParameters.h"
#include "product/processor/params/FloatParamBase.h"

namespace
{
// Every switch made here starts off (default false), carries parameter version 1 and shows its
// display name as its label.
juce::AudioParameterBool* makeBool(const char* id, const char* name)
{
    return new juce::AudioParameterBool(juce::ParameterID { id, 1 }, name, false,
                                        juce::AudioParameterBoolAttributes().withAutomatable(true).withLabel(name));
}
} // namespace

std::vector<std::unique_ptr<juce::RangedAudioParameter>> createCompressorParameters()
{
    using cmn::FloatParamBase;
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;
    // Each raw pointer is owned by the vector at once, so every parameter is freed if the list is
    // dropped before it reaches the layout.
    auto add = [&params](juce::RangedAudioParameter* p) { params.emplace_back(p); };

    add(makeBool("easy_power", "Easy Mode"));
    add(FloatParamBase<EasySens_p>::get({}, true));
    add(makeBool("easy_vocal", "Easy Vocal"));
    add(FloatParamBase<Threshold_p>::get({}, true));
    add(FloatParamBase<Ratio_p>::get({}, true));
    add(FloatParamBase<Attack_p>::get({}, true));
    add(FloatParamBase<Release_p>::get({}, true));
    add(FloatParamBase<Knee_p>::get({}, true));
    add(FloatParamBase<KneeDepth_p>::get({}, true));
    add(FloatParamBase<KneeSlope_p>::get({}, true));
    add(FloatParamBase<KneeRange_p>::get({}, true));
    add(FloatParamBase<MakeUp_p>::get({}, true));
    add(makeBool("auto_makeup", "Auto MakeUp"));
    add(FloatParamBase<DryWet_p>::get({}, true));
    add(makeBool("ext-side-chain", "Ext SC"));
    add(FloatParamBase<SideChainLevel_p>::get({}, true));
    // The choice starts at index 0 of sideChainProcessingChoices(), so that list needs at least
    // one entry.
    add(new juce::AudioParameterChoice(juce::ParameterID { "sc_processing", 1 }, "Processing",
                                       sideChainProcessingChoices(), 0,
                                       juce::AudioParameterChoiceAttributes().withAutomatable(true).withLabel("Processing")));
    add(FloatParamBase<ChannelLink_p>::get({}, true));
    return params;
}

void createPluginParameters(juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    auto compressor = createCompressorParameters();
    // The compressor parameters go in before any band parameter, so they hold the first layout
    // positions.
    layout.add(compressor.begin(), compressor.end());

    for (auto& band : createSideChainBandParameters())
        layout.add(std::move(band));
}
