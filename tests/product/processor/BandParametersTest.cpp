// The product's 21 side-chain band parameters.
#include "product/processor/band_params/BandParameters.h"
#include "engine/eq/constants/BandParamIDs.h"

#include <gtest/gtest.h>

TEST(BandParameterNames, AreTheIDsWithSpaces)
{
    // Band 0 is named Lo and band 2 Hi. A band past the last gives an empty name.
    EXPECT_EQ(makeBandParamName("Gain", 2), "SC Hi Gain");
    EXPECT_EQ(makeBandParamName("Used", 0), "SC Lo Used");
    EXPECT_EQ(makeBandParamName("Q", 5), "");
}

TEST(BandParameterList, HoldsSevenParametersPerBandInLayoutOrder)
{
    const auto params = createSideChainBandParameters();
    ASSERT_EQ(params.size(), 21u);

    // Automatable flags by band: used never; powered, freq always; type, gain, q only the middle
    // band; slope only the outer bands.
    const bool automatable[3][7] { { false, true, false, true, true, false, false },
                                   { false, true, true, false, true, true, true },
                                   { false, true, false, true, true, false, false } };
    for (unsigned long band = 0; band < 3; ++band)
    {
        for (size_t i = 0; i < 7; ++i)
        {
            // Parameters are stored band by band, seven each. Index 20 is band 2, entry 6, the Q
            // checked below.
            const auto& p = params[band * 7 + i];
            // The equaliser applies these defaults before the tree tells it anything.
            EXPECT_EQ(p->getParameterID(), juce::String(peq::makeBandParamID(peq::bandParameterNames[i], band)));
            // convertFrom0to1 turns the normalised default back into the plain value compared with
            // the engine's table.
            EXPECT_FLOAT_EQ(p->convertFrom0to1(p->getDefaultValue()), peq::bandParameterDefaults[i]) << p->getParameterID();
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
    // Indices 7 to 13 are the middle band's seven parameters, in the same order as the flags
    // above.
    const Case cases[] {
        { 7, "Off", "", 0.0f },       { 8, "On", "", 1.0f },        { 9, "Peak", "", 0.0f },
        { 10, "12 dB/oct", "", 1.0f }, { 11, "1000.0", "Freq", 1000.0f }, { 12, "0.00", "Gain", 0.0f },
        { 13, "0.707", "Q", 0.707f },
    };
    for (const auto& c : cases)
    {
        auto& p = *params[c.index];
        EXPECT_EQ(p.getCurrentValueAsText(), juce::String(c.text)) << p.getParameterID();
        EXPECT_EQ(p.getLabel(), juce::String(c.label));
        EXPECT_FLOAT_EQ(p.convertFrom0to1(p.getDefaultValue()), c.plainDefault) << p.getParameterID();
    }
    // With a length limit of 2 the frequency's "1000.0" text is cut to its first two characters.
    EXPECT_EQ(params[11]->getText(params[11]->getValue(), 2), juce::String("10"));
}
