// The side-chain band-ID scheme and the 21 band parameters.
#include "product/processor/band_params/BandParameters.h"

#include <gtest/gtest.h>

TEST(BandParameterIDs, AreBuiltAndSplitByBandPrefix)
{
    struct Case
    {
        const char* name;
        unsigned long band;
        const char* id;
    };
    // Bands 0 to 2 map to the Lo, Mid and Hi prefixes. Band 3 yields an empty ID and is kept out
    // of the round trip.
    const Case cases[] {
        { "freq", 1, "SC_Mid_freq" }, { "q", 2, "SC_Hi_q" }, { "used", 0, "SC_Lo_used" }, { "gain", 3, "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(makeBandParamID(c.name, c.band), std::string(c.id));
        if (c.band <= 2)
        {
            const auto [name, band] = splitBandParamID(c.id);
            EXPECT_EQ(name, juce::String(c.name));
            EXPECT_EQ(band, (int) c.band);
        }
    }

    // Display names swap the underscores for spaces and use the given capitalised name. Band 5 is
    // out of range and gives an empty name.
    EXPECT_EQ(makeBandParamName("Gain", 2), "SC Hi Gain");
    EXPECT_EQ(makeBandParamName("Used", 0), "SC Lo Used");
    EXPECT_EQ(makeBandParamName("Q", 5), "");

    const auto [name, band] = splitBandParamID("threshold");
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(band, 0);
}

TEST(BandParameterList, HoldsSevenParametersPerBandInLayoutOrder)
{
    // Parameters come grouped by band, seven each in the order of names, so parameter i of a band
    // sits at band·7 + i. Three bands make 21.
    const auto params = createSideChainBandParameters();
    ASSERT_EQ(params.size(), 21u);

    const char* names[] { "used", "powered", "type", "slope", "freq", "gain", "q" };
    // Automatable flags by band: used never; powered, freq always; type, gain, q only the middle
    // band; slope only the outer bands.
    const bool automatable[3][7] { { false, true, false, true, true, false, false },
                                   { false, true, true, false, true, true, true },
                                   { false, true, false, true, true, false, false } };
    for (unsigned long band = 0; band < 3; ++band)
    {
        for (size_t i = 0; i < 7; ++i)
        {
            const auto& p = params[band * 7 + i];
            EXPECT_EQ(p->getParameterID(), juce::String(makeBandParamID(names[i], band)));
            EXPECT_EQ(p->isAutomatable(), automatable[band][i]) << p->getParameterID();
            EXPECT_FALSE(p->isMetaParameter());
            EXPECT_FALSE(p->getParameterID().contains("routing"));
        }
    }
    EXPECT_EQ(params[0]->getName(100), juce::String("SC Lo Used"));
    EXPECT_EQ(params[20]->getName(100), juce::String("SC Hi Q"));
}

TEST(BandParameterList, DefaultsAndTextsAreJuceDefaults)
{
    const auto params = createSideChainBandParameters();
    struct Case
    {
        size_t index;
        const char* text;
        const char* label;
        float plainDefault;
    };
    // Indices 7 to 13 are the middle band's seven parameters, in the order used, powered, type,
    // slope, freq, gain, q.
    const Case cases[] {
        { 7, "Off", "", 0.0f },       { 8, "On", "", 1.0f },        { 9, "Peak", "", 0.0f },
        { 10, "12 dB/oct", "", 1.0f }, { 11, "1000.0", "Freq", 1000.0f }, { 12, "0.00", "Gain", 0.0f },
        { 13, "0.707", "Q", 0.707f },
    };
    for (const auto& c : cases)
    {
        auto& p = *params[c.index];
        EXPECT_EQ(p.getCurrentValueAsText(), juce::String(c.text)) << p.getParameterID();
        // Float parameters carry their short name as label. Bools and choices have an empty label.
        EXPECT_EQ(p.getLabel(), juce::String(c.label));
        // getDefaultValue is normalised, so it is converted back to the plain range before the
        // comparison.
        EXPECT_FLOAT_EQ(p.convertFrom0to1(p.getDefaultValue()), c.plainDefault) << p.getParameterID();
    }
    // getText with a maximum length of 2 cuts "1000.0" down to "10".
    EXPECT_EQ(params[11]->getText(params[11]->getValue(), 2), juce::String("10"));
}
