// The side-chain band-ID scheme.
#include "engine/eq/constants/BandParamIDs.h"

#include <gtest/gtest.h>

TEST(BandParameterIDs, AreBuiltAndSplitByBandPrefix)
{
    struct Case
    {
        const char* name;
        unsigned long band;
        const char* id;
    };
    // Bands 0, 1 and 2 take the prefixes SC_Lo_, SC_Mid_ and SC_Hi_. Band 3 is out of range and
    // gives an empty ID, so the split is tried only for bands up to 2.
    const Case cases[] {
        { "freq", 1, "SC_Mid_freq" }, { "q", 2, "SC_Hi_q" }, { "used", 0, "SC_Lo_used" }, { "gain", 3, "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(peq::makeBandParamID(c.name, c.band), std::string(c.id));
        if (c.band <= 2)
        {
            const auto [name, band] = peq::splitBandParamID(c.id);
            EXPECT_EQ(name, juce::String(c.name));
            EXPECT_EQ(band, (int) c.band);
        }
    }

    // An ID without a band prefix splits into an empty name and band 0.
    const auto [name, band] = peq::splitBandParamID("threshold");
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(band, 0);
}
