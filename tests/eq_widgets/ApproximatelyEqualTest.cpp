/*
 * Checks peq::approximatelyEqual against a table of pairs, expecting a tolerance near one float
 * step of the larger value and the smallest normal float near zero. So 1000 and its next float
 * match, but three steps away, twice the minimum, opposite infinities, infinity against 1e38, NaN
 * against NaN and -3.5 against -3.5 + 1e-6 do not.
 */
#include "eq_widgets/ApproximatelyEqual.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

TEST(ApproximatelyEqual, AbsoluteAndRelativeTolerances)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float oneStep = std::nextafter(1000.0f, 2000.0f); // 1000 + 6.1e-5: within eps * 1000
    const float threeSteps = std::nextafter(std::nextafter(oneStep, 2000.0f), 2000.0f);
    constexpr float tiny = std::numeric_limits<float>::min();
    struct Case
    {
        float a, b;
        bool equal;
    };
    for (const auto& c : { Case { 1.0f, 1.0f, true }, Case { 1000.0f, oneStep, true },
                           Case { 1000.0f, threeSteps, false }, Case { 0.0f, tiny, true },
                           Case { 0.0f, 2.0f * tiny, false }, Case { inf, inf, true }, Case { inf, -inf, false },
                           Case { inf, 1e38f, false }, Case { std::nanf(""), std::nanf(""), false },
                           Case { -3.5f, -3.5f + 1e-6f, false } })
        EXPECT_EQ(peq::approximatelyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}
