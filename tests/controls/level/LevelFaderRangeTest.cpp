/*
 * Checks that the fader's normalisable range is the plain unit interval with no step, for both
 * float and double. Conversion to and from 0..1 and snapping therefore leave values inside it
 * unchanged and clamp values outside it to the nearest end.
 */
#include <gtest/gtest.h>

#include "controls/level/LevelFader.h"

TEST (LevelFaderRange, ConversionsAndSnappingClampToTheUnitRange)
{
    const auto r = cmn::LevelFader::getNormalisableRange<float>();
    EXPECT_EQ (r.start, 0.0f);
    EXPECT_EQ (r.end, 1.0f);
    EXPECT_EQ (r.interval, 0.0f);

    // Each pair is an input and its expected result. The last two lie outside the range: -0.2 must
    // come back as 0 and 1.5 as 1.
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { 0.7408182f, 0.7408182f }, { 1.0f, 1.0f },
                                              { -0.2f, 0.0f }, { 1.5f, 1.0f } };
    for (auto [in, out] : cases)
    {
        EXPECT_EQ (r.convertTo0to1 (in), out) << in;
        EXPECT_EQ (r.convertFrom0to1 (in), out) << in;
        EXPECT_EQ (r.snapToLegalValue (in), out) << in;
    }

    const auto d = cmn::LevelFader::getNormalisableRange<double>();
    EXPECT_EQ (d.convertFrom0to1 (0.25), 0.25);
    EXPECT_EQ (d.snapToLegalValue (3.0), 1.0);
}
