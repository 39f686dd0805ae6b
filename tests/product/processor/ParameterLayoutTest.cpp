/*
 * Pins the processor's parameter layout: how many parameters there are, their order and
 * construction-time default values, and the attribute order of a written state. It also checks the
 * names, labels, ranges and skew of selected parameters, and how values turn into text and back.
 * Each test builds a fresh SorvaneProcessor and never prepares it, so only defaults and value
 * conversions are checked, not audio.
 */
#include "tests/product/processor/ProcessorFixture.h"

#include "product/processor/params/FloatParamBase.h"

using namespace sorvane_test;

TEST(ParameterLayout, FortyTwoParametersInOrderWithDefaults)
{
    SorvaneProcessor processor;
    struct Expected { const char* id; float plain; };
    // The table is matched to getParameters() by position, so inserting a parameter anywhere
    // shifts every later entry. The values are plain (denormalised) values read through plainOf,
    // so choice and switch parameters appear as an index or as 0/1.
    const Expected expected[] = {
        { "in_level", 0.7408182f }, { "bypass", 0 }, { "out_level", 0.7408182f },
        { "easy_power", 0 }, { "easy_sens", 25 }, { "easy_vocal", 0 }, { "threshold", -18 }, { "ratio", 4 },
        { "attack", 0.25f }, { "release", 250 }, { "knee", 24 }, { "knee_depth", 33 }, { "knee_slope", 50 },
        { "knee_range", 60 }, { "make_up", 0 }, { "auto_makeup", 0 }, { "dry_wet", 100 }, { "ext-side-chain", 0 },
        { "sc_level", 0 }, { "sc_processing", 0 }, { "sc_ch_link", 100 },
        // The starting bands: used, switched off, High Pass 100 Hz / Peak 700 Hz / Low Pass 5000 Hz.
        { "SC_Lo_used", 1 }, { "SC_Lo_powered", 0 }, { "SC_Lo_type", 4 }, { "SC_Lo_slope", 2 }, { "SC_Lo_freq", 100 }, { "SC_Lo_gain", 0 }, { "SC_Lo_q", 0.707f },
        { "SC_Mid_used", 1 }, { "SC_Mid_powered", 0 }, { "SC_Mid_type", 0 }, { "SC_Mid_slope", 1 }, { "SC_Mid_freq", 700 }, { "SC_Mid_gain", 0 }, { "SC_Mid_q", 0.707f },
        { "SC_Hi_used", 1 }, { "SC_Hi_powered", 0 }, { "SC_Hi_type", 2 }, { "SC_Hi_slope", 2 }, { "SC_Hi_freq", 5000 }, { "SC_Hi_gain", 0 }, { "SC_Hi_q", 0.707f },
    };

    const auto& params = processor.getParameters();
    // ASSERT stops the test here, so the loop below never indexes past the end of a shorter list.
    ASSERT_EQ(params.size(), 42);
    for (int i = 0; i < 42; ++i)
    {
        // getParameters() yields base-class pointers, which carry no paramID, so each one is cast
        // to the ranged type first; a null result ends the test.
        auto* withId = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(withId, nullptr);
        EXPECT_EQ(withId->paramID, juce::String(expected[i].id)) << "index " << i;
        // The 1e-3 tolerance absorbs float rounding of values such as 0.707 or 0.7408182.
        EXPECT_NEAR(plainOf(processor, expected[i].id), expected[i].plain, 1.0e-3f) << expected[i].id;
    }

    // A state document lists the parameters in the same order, then the uid.
    juce::XmlElement state("s");
    processor.writeStateToXml(state);
    // 43 attributes are the 42 parameters plus the trailing uid. They are compared by index, so
    // writeStateToXml must emit them in layout order.
    ASSERT_EQ(state.getNumAttributes(), 43);
    for (int i = 0; i < 42; ++i)
        EXPECT_EQ(state.getAttributeName(i), juce::String(expected[i].id));
    EXPECT_EQ(state.getAttributeName(42), "uid");
}

TEST(ParameterLayout, NamesLabelsAndRanges)
{
    SorvaneProcessor processor;
    // start and end are the NormalisableRange bounds; name is expected both as the display name
    // and as the label.
    struct Case { const char* id; const char* name; float start, end, mid; };
    // `mid` is the plain value at half travel: it pins the skew.
    const Case cases[] = {
        { "threshold", "Threshold", -60, 10, -25 }, { "ratio", "Ratio", 1, 20, 5.0f }, { "attack", "Attack", 0.01f, 250, 30.0f },
        { "release", "Release", 10, 2500, 310 }, { "dry_wet", "Mix", 0, 100, 50 }, { "sc_level", "SideChain Level", -36, 36, 0 },
        { "sc_ch_link", "Channel link", 0, 100, 50 }, { "make_up", "MakeUp", -36, 36, 0 }, { "knee_range", "Knee Range", 0, 60, 30 },
    };
    for (const auto& c : cases)
    {
        auto* p = processor.parameters.getParameter(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->getName(100), juce::String(c.name));
        EXPECT_EQ(p->getLabel(), juce::String(c.name));
        EXPECT_FLOAT_EQ(p->getNormalisableRange().start, c.start) << c.id;
        EXPECT_FLOAT_EQ(p->getNormalisableRange().end, c.end) << c.id;
        // The tolerance is 1% of |mid| plus 0.6: release 310 allows 3.7, attack 30 allows 0.9 and
        // sc_level 0 allows 0.6. Attack's linear midpoint would be about 125, so 30 only passes
        // with the skew in place.
        EXPECT_NEAR(p->convertFrom0to1(0.5f), c.mid, std::abs(c.mid) * 0.01f + 0.6f) << c.id;
    }
    auto* processing = dynamic_cast<juce::AudioParameterChoice*>(processor.parameters.getParameter("sc_processing"));
    ASSERT_NE(processing, nullptr);
    EXPECT_EQ(processing->choices.joinIntoString(","), "Stereo,Mid Only,Side Only,Mid to Side,Side to Mid");
    // getValueForText is called through the base-class reference, the way a host reaches it. "Mid
    // to Side" is index 3 in the choices above, so it must map to convertTo0to1(3).
    const juce::AudioProcessorParameter& processingBase = *processing;
    EXPECT_FLOAT_EQ(processingBase.getValueForText("Mid to Side"), processing->convertTo0to1(3.0f));
    // The text carries a unit suffix, and it must still parse to 12.5 ms.
    EXPECT_FLOAT_EQ(processor.parameters.getParameter("attack")->getValueForText("12.5 ms"),
                    processor.parameters.getParameter("attack")->convertTo0to1(12.5f));
}

TEST(ParameterLayout, ValueTextsHaveSensibleDecimals)
{
    SorvaneProcessor processor;
    // length is the maximum text length passed to getText; value is a plain value.
    struct Case { const char* id; float value; int length; const char* text; };
    // Trailing zeros are dropped (ratio 4.0 gives "4"). A length of 0 or 2 still yields the full
    // "-18", and make_up at -0.2 must read "0".
    const Case cases[] = {
        { "threshold", -18, 2, "-18" }, { "threshold", -18, 0, "-18" }, { "threshold", -18, 1024, "-18" },
        { "attack", 0.25f, 4, "0.25" }, { "attack", 0.1f, 10, "0.1" }, { "attack", 12.5f, 1024, "12.5" },
        { "ratio", 4.5f, 3, "4.5" }, { "ratio", 10.08f, 1024, "10.08" }, { "ratio", 4.0f, 1024, "4" },
        { "release", 250, 1024, "250" }, { "dry_wet", 0, 1024, "0" }, { "make_up", -0.2f, 1024, "0" },
        // A short request drops decimals but never the integer part.
        { "ratio", 10.08f, 3, "10" }, { "attack", 123.75f, 5, "123.8" },
    };
    for (const auto& c : cases)
    {
        auto* p = processor.parameters.getParameter(c.id);
        // The value goes through convertTo0to1 and getText, so the range's snapping and interval
        // apply before formatting.
        EXPECT_EQ(p->getText(p->convertTo0to1(c.value), c.length), juce::String(c.text))
            << c.id << " " << c.value << " length " << c.length;
    }
    // An interval of 0.001 needs three decimals to show every step.
    EXPECT_EQ(decimalsForInterval(0.001f), 3);
}
