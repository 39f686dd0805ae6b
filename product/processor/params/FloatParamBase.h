// Descriptors of the compressor's float parameters and the template that turns a descriptor
// into a juce::AudioParameterFloat.
#pragma once

#include <JuceHeader.h>
#include <string>

// Text of a float parameter's value: fixed notation with `decimals` digits, trailing zeros and a
// trailing point removed, no unit. When maximumLength is positive and the text is longer,
// decimals are dropped until it fits (the integer part is never cut).
juce::String floatValueToText(float value, int maximumLength, int decimals);

// Decimals that show one step of the interval: 1 -> 0, 0.1 -> 1, 0.01 -> 2, 0.001 -> 3.
int decimalsForInterval(float interval);

// A descriptor type provides:
//   static const char* id(); static const char* name();
//   static const juce::NormalisableRange<float>& range(); static float defaultValue();
#define SORVANE_FLOAT_DESCRIPTOR(Type, idText, nameText, start, end, interval, skew, def)           \
    struct Type                                                                                    \
    {                                                                                              \
        static const char* id() { return idText; }                                                 \
        static const char* name() { return nameText; }                                             \
        static const juce::NormalisableRange<float>& range()                                       \
        {                                                                                          \
            static const juce::NormalisableRange<float> r { start, end, interval, skew };          \
            return r;                                                                              \
        }                                                                                          \
        static float defaultValue() { return def; }                                                \
    };

SORVANE_FLOAT_DESCRIPTOR(EasySens_p, "easy_sens", "Easy Sens", 0.0f, 100.0f, 1.0f, 1.0f, 25.0f)
SORVANE_FLOAT_DESCRIPTOR(Threshold_p, "threshold", "Threshold", -60.0f, 10.0f, 1.0f, 1.0f, -18.0f)
SORVANE_FLOAT_DESCRIPTOR(Ratio_p, "ratio", "Ratio", 1.0f, 20.0f, 0.01f, 0.44485423f, 4.0f)
SORVANE_FLOAT_DESCRIPTOR(Attack_p, "attack", "Attack", 0.01f, 250.0f, 0.01f, 0.326895f, 0.25f)
SORVANE_FLOAT_DESCRIPTOR(Release_p, "release", "Release", 10.0f, 2500.0f, 1.0f, 0.32727677f, 250.0f)
SORVANE_FLOAT_DESCRIPTOR(Knee_p, "knee", "Knee", 0.0f, 72.0f, 1.0f, 1.0f, 24.0f)
SORVANE_FLOAT_DESCRIPTOR(KneeDepth_p, "knee_depth", "Knee Depth", 0.0f, 100.0f, 1.0f, 1.0f, 33.0f)
SORVANE_FLOAT_DESCRIPTOR(KneeSlope_p, "knee_slope", "Knee Slope", 0.0f, 100.0f, 1.0f, 1.0f, 50.0f)
SORVANE_FLOAT_DESCRIPTOR(KneeRange_p, "knee_range", "Knee Range", 0.0f, 60.0f, 1.0f, 1.0f, 60.0f)
SORVANE_FLOAT_DESCRIPTOR(MakeUp_p, "make_up", "MakeUp", -36.0f, 36.0f, 1.0f, 1.0f, 0.0f)
SORVANE_FLOAT_DESCRIPTOR(DryWet_p, "dry_wet", "Mix", 0.0f, 100.0f, 1.0f, 1.0f, 100.0f)
SORVANE_FLOAT_DESCRIPTOR(SideChainLevel_p, "sc_level", "SideChain Level", -36.0f, 36.0f, 1.0f, 1.0f, 0.0f)
SORVANE_FLOAT_DESCRIPTOR(ChannelLink_p, "sc_ch_link", "Channel link", 0.0f, 100.0f, 1.0f, 1.0f, 100.0f)

#undef SORVANE_FLOAT_DESCRIPTOR

// The five "sc_processing" choices, indices 0 to 4.
const juce::StringArray& sideChainProcessingChoices();

namespace cmn
{
template <typename Descriptor>
struct FloatParamBase
{
    // A new parameter (owned by the caller) named by the descriptor plus `suffix`.
    static juce::AudioParameterFloat* get(const std::string& suffix, bool automatable)
    {
        const juce::String name = juce::String(Descriptor::name()) + juce::String(suffix);
        const int decimals = decimalsForInterval(Descriptor::range().interval);
        return new juce::AudioParameterFloat(
            juce::ParameterID { juce::String(Descriptor::id()) + juce::String(suffix), 1 }, name,
            Descriptor::range(), Descriptor::defaultValue(),
            juce::AudioParameterFloatAttributes()
                .withAutomatable(automatable)
                .withLabel(juce::String(Descriptor::name()))
                .withStringFromValueFunction([decimals](float value, int maximumLength)
                                             { return floatValueToText(value, maximumLength, decimals); }));
    }
};
} // namespace cmn
