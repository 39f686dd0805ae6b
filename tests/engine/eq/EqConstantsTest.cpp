// The equaliser's shared choice lists, ranges, colour schemes and view parameters.
#include "EqTestTrees.h"
#include "engine/eq/constants/ColourScheme.h"
#include "engine/eq/constants/EqConstants.h"

#include <gtest/gtest.h>

TEST(EqConstants, ChoiceListsHoldTheTextsParametersIndex)
{
    struct Case
    {
        const juce::StringArray& list;
        int size;
        int index;
        const char* text;
    };
    // Each case checks the list's size and one entry by index. A reorder or insertion would shift
    // the indices that choice parameters store.
    const Case cases[] {
        { peq::filterTypes, 8, 7, "Tilt Shelf" },     { peq::filterTypes, 8, 0, "Peak" },
        { peq::filterSlopes, 7, 1, "12 dB/oct" },     { peq::filterSlopes, 7, 6, "96 dB/oct" },
        { peq::bandNumbers, 16, 15, "16" },           { peq::maximumDbChoices, 3, 2, "30 dB" },
        { peq::fftSideChoices, 3, 2, "Frz" },         { peq::fftOrderChoices, 3, 1, "Medium" },
        { peq::fftSpeedChoices, 6, 2, "Medium" },     { peq::fftTiltChoices, 5, 1, "1.5 dB/oct" },
        { peq::conflictOnChoices, 2, 1, "On" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.list.size(), c.size) << c.text;
        EXPECT_EQ(c.list[c.index], juce::String(c.text));
    }
}

TEST(EqConstants, RangesPutTheirCentresAtMidTravel)
{
    struct Case
    {
        const juce::NormalisableRange<float>& range;
        float value, normalised, tolerance;
    };
    // The freq and Q ranges are skewed so that 1000 Hz and Q 1 sit at 0.5, within 1e-3. Gain is
    // centred on 0 dB. The highlighted band runs from -1 to 2, so 0 normalises to 1/3.
    const Case cases[] {
        { peq::freqRange, 1000.0f, 0.5f, 1e-3f },   { peq::freqRange, 10.0f, 0.0f, 0.0f },
        { peq::freqRange, 20000.0f, 1.0f, 0.0f },   { peq::qRange, 1.0f, 0.5f, 1e-3f },
        { peq::conflictScaleRange, 1.0f, 0.5f, 1e-3f }, { peq::gainRange, 0.0f, 0.5f, 0.0f },
        { peq::highlightedBandRange, -1.0f, 0.0f, 0.0f }, { peq::highlightedBandRange, 2.0f, 1.0f, 0.0f },
        { peq::highlightedBandRange, 0.0f, 1.0f / 3.0f, 1e-6f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.range.convertTo0to1(c.value), c.normalised, c.tolerance) << c.value;

    // Frequency snaps to 0.1 Hz steps and Q to 0.001 steps.
    EXPECT_FLOAT_EQ(peq::freqRange.interval, 0.1f);
    EXPECT_FLOAT_EQ(peq::qRange.interval, 0.001f);
}

TEST(EqConstants, ColourSchemesDifferOnlyWhereBuilt)
{
    const auto& first = peq::colourSchemes[0];
    const auto& second = peq::colourSchemes[1];
    EXPECT_EQ(first[0].getARGB(), 0xff57606eu);
    EXPECT_EQ(first[16].getARGB(), 0xff4c72b0u); // summed Stereo curve
    EXPECT_EQ(first[20].getARGB(), 0xffffc400u); // summed Side curve
    EXPECT_EQ(second[0].getARGB(), 0xfff7f6f4u);
    EXPECT_EQ(second[1].getARGB(), 0xff141009u);
    EXPECT_EQ(second[4].getARGB(), 0xff46423eu);
    EXPECT_EQ(second[16].getARGB(), 0xffffc000u);
    EXPECT_EQ(second[21].getARGB(), 0xffff2800u);
    // Slots 4 to 21 of the first scheme must match a default-constructed ColourScheme.
    for (size_t slot = 4; slot < 22; ++slot)
        EXPECT_EQ(first[slot].getARGB(), peq::ColourScheme()[slot].getARGB()) << slot;
}

TEST(EqViewParameters, FreshTreeHoldsTheDefaults)
{
    EqTestTrees trees;
    struct Case
    {
        const char* id;
        float plain;
    };
    // ID i is compared with case i, so the cases must follow the order addEqPanelParameters
    // returns. The plain values are the defaults read from a fresh tree.
    const Case cases[] {
        { "selected_band_idx", 0.0f }, { "highlighted_band_idx", -1.0f }, { "maximum_db", 2.0f },
        { "fft_in_on", 1.0f },         { "fft_out_on", 1.0f },            { "fft_side_on", 0.0f },
        { "fft_order", 1.0f },         { "fft_speed", 2.0f },             { "fft_tilt", 0.0f },
        { "conflict_on", 0.0f },       { "conflict_strength", 0.5f },     { "conflict_scale", 1.0f },
    };
    auto params = peq::addEqPanelParameters();
    // The counts must match, so adding a view parameter needs a new case here.
    ASSERT_EQ(params.size(), (int) std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(params.getReference((int) i)->getParameterID(), juce::String(cases[i].id));
        EXPECT_FLOAT_EQ(trees.viewPlain(cases[i].id), cases[i].plain) << cases[i].id;
    }
}

TEST(EqViewParameters, HighlightedBandSnapsToBandIndices)
{
    EqTestTrees trees;
    auto* p = trees.view.getParameter("highlighted_band_idx");
    // Whole values from -1 to 2 round-trip exactly through normalisation.
    for (float v : { -1.0f, 0.0f, 1.0f, 2.0f })
    {
        p->setValueNotifyingHost(p->convertTo0to1(v));
        EXPECT_FLOAT_EQ(trees.viewPlain("highlighted_band_idx"), v);
    }
    // Other values snap: 0.4 rounds to 0, and 7 clamps to the top index, 2.
    p->setValueNotifyingHost(p->convertTo0to1(0.4f));
    EXPECT_FLOAT_EQ(trees.viewPlain("highlighted_band_idx"), 0.0f);
    p->setValueNotifyingHost(p->convertTo0to1(7.0f));
    EXPECT_FLOAT_EQ(trees.viewPlain("highlighted_band_idx"), 2.0f);
}
