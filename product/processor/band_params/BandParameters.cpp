/*
 * Builds the side-chain EQ's per-band host parameters. Each public factory forwards to one of
 * three helpers. These derive the parameter ID from peq::makeBandParamID with version hint 1 and
 * the display name from the same text with underscores turned into spaces. They set the generic
 * category and return a raw new object that the caller must own. createSideChainBandParameters
 * takes that ownership at once by wrapping each object in a unique_ptr, seven per band for bands 0
 * to 2.
 */
#include "product/processor/band_params/BandParameters.h"
#include "engine/eq/constants/BandParamIDs.h"
#include "engine/eq/constants/EqConstants.h"

#include <algorithm>

std::string makeBandParamName(const std::string& name, unsigned long band)
{
    auto text = peq::makeBandParamID(name, band);
    // Every underscore in the ID text is replaced in place.
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

namespace
{
juce::ParameterID bandID(const char* name, unsigned long band)
{
    // Version hint 1 is given to every band parameter.
    return { juce::String(peq::makeBandParamID(name, band)), 1 };
}

juce::String bandName(const char* name, unsigned long band)
{
    return juce::String(makeBandParamName(name, band));
}

juce::AudioParameterBool* makeBool(const char* id, const char* name, unsigned long band, bool defaultValue,
                                   bool automatable, bool meta)
{
    // Only the bool parameters let the caller set the meta flag; choices and floats always pass
    // false.
    auto attributes = juce::AudioParameterBoolAttributes()
                          .withCategory(juce::AudioProcessorParameter::genericParameter)
                          .withAutomatable(automatable)
                          .withMeta(meta);
    return new juce::AudioParameterBool(bandID(id, band), bandName(name, band), defaultValue, attributes);
}

juce::AudioParameterChoice* makeChoice(const char* id, const char* name, unsigned long band,
                                       const juce::StringArray& choices, int defaultIndex, bool automatable)
{
    auto attributes = juce::AudioParameterChoiceAttributes()
                          .withCategory(juce::AudioProcessorParameter::genericParameter)
                          .withAutomatable(automatable)
                          .withMeta(false);
    return new juce::AudioParameterChoice(bandID(id, band), bandName(name, band), choices, defaultIndex, attributes);
}

juce::AudioParameterFloat* makeFloat(const char* id, const char* name, unsigned long band,
                                     const juce::NormalisableRange<float>& range, float defaultValue, bool automatable)
{
    // The label repeats the short name given by the factory, such as "Freq".
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel(name)
                          .withCategory(juce::AudioProcessorParameter::genericParameter)
                          .withAutomatable(automatable)
                          .withMeta(false);
    return new juce::AudioParameterFloat(bandID(id, band), bandName(name, band), range, defaultValue, attributes);
}
} // namespace

juce::AudioParameterBool* createBandUsedParam(unsigned long band, bool automatable, bool meta)
{
    // A band starts unused but powered.
    return makeBool("used", "Used", band, false, automatable, meta);
}

juce::AudioParameterBool* createBandPoweredParam(unsigned long band, bool automatable, bool meta)
{
    return makeBool("powered", "Powered", band, true, automatable, meta);
}

juce::AudioParameterChoice* createBandTypeParam(unsigned long band, bool automatable)
{
    return makeChoice("type", "Type", band, peq::filterTypes, 0, automatable);
}

juce::AudioParameterChoice* createBandSlopeParam(unsigned long band, bool automatable)
{
    // Type defaults to index 0 of peq::filterTypes and slope to index 1 of peq::filterSlopes.
    return makeChoice("slope", "Slope", band, peq::filterSlopes, 1, automatable);
}

juce::AudioParameterFloat* createBandFreqParam(unsigned long band, bool automatable)
{
    return makeFloat("freq", "Freq", band, peq::freqRange, 1000.0f, automatable);
}

juce::AudioParameterFloat* createBandGainParam(unsigned long band, bool automatable)
{
    return makeFloat("gain", "Gain", band, peq::gainRange, 0.0f, automatable);
}

juce::AudioParameterFloat* createBandQParam(unsigned long band, bool automatable)
{
    // The default Q is 0.707.
    return makeFloat("q", "Q", band, peq::qRange, 0.707f, automatable);
}

std::vector<std::unique_ptr<juce::RangedAudioParameter>> createSideChainBandParameters()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;
    // The push order fixes the layout order that the header describes, so reordering these calls
    // changes the parameter order.
    for (unsigned long band = 0; band < 3; ++band)
    {
        const bool middle = band == 1;
        params.emplace_back(createBandUsedParam(band, false, false));
        params.emplace_back(createBandPoweredParam(band, true, false));
        params.emplace_back(createBandTypeParam(band, middle));
        params.emplace_back(createBandSlopeParam(band, ! middle));
        params.emplace_back(createBandFreqParam(band, true));
        params.emplace_back(createBandGainParam(band, middle));
        params.emplace_back(createBandQParam(band, middle));
    }
    return params;
}
