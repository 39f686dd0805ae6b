/*
 * Builds the equaliser panel's view parameters in a fixed order, each through one of two local
 * helpers. Choice parameters take an option list from EqConstants and a default index into it;
 * float parameters take a range and a default value. Every parameter gets version 1 of its ID, an
 * empty display name and attributes that leave it without a label, automatable and not meta.
 */
#include "engine/eq/constants/EqViewParameters.h"
#include "engine/eq/constants/EqConstants.h"

namespace peq
{
namespace
{
juce::AudioParameterChoiceAttributes choiceAttributes()
{
    return juce::AudioParameterChoiceAttributes().withLabel({}).withAutomatable(true).withMeta(false);
}

juce::AudioParameterFloatAttributes floatAttributes()
{
    return juce::AudioParameterFloatAttributes().withLabel({}).withAutomatable(true).withMeta(false);
}

// The ID string is paired with version 1 and the name is left empty, so only the ID string tells
// the parameters apart.
std::unique_ptr<juce::RangedAudioParameter> choice(const char* id, const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { id, 1 }, juce::String(), choices,
                                                        defaultIndex, choiceAttributes());
}

std::unique_ptr<juce::RangedAudioParameter> floating(const char* id, const juce::NormalisableRange<float>& range,
                                                     float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { id, 1 }, juce::String(), range,
                                                       defaultValue, floatAttributes());
}
} // namespace

// The returned array owns each parameter until the caller moves them out.
juce::Array<std::unique_ptr<juce::RangedAudioParameter>> addEqPanelParameters()
{
    juce::Array<std::unique_ptr<juce::RangedAudioParameter>> params;
    // Default indices here and below count from 0 into their choice list: 0 is the first entry and
    // 2 the third.
    params.add(choice("selected_band_idx", bandNumbers, 0));
    // A float with a default of -1, the only negative default in the list.
    params.add(floating("highlighted_band_idx", highlightedBandRange, -1.0f));
    params.add(choice("maximum_db", maximumDbChoices, 2));
    params.add(choice("fft_in_on", fftInChoices, 1));
    params.add(choice("fft_out_on", fftOutChoices, 1));
    params.add(choice("fft_side_on", fftSideChoices, 0));
    params.add(choice("fft_order", fftOrderChoices, 1));
    params.add(choice("fft_speed", fftSpeedChoices, 2));
    params.add(choice("fft_tilt", fftTiltChoices, 0));
    params.add(choice("conflict_on", conflictOnChoices, 0));
    params.add(floating("conflict_strength", conflictStrengthRange, 0.5f));
    params.add(floating("conflict_scale", conflictScaleRange, 1.0f));
    return params;
}
} // namespace peq
