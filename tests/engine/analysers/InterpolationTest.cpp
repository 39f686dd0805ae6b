/*
 * Tests three display helpers. The first is the log-spaced frequency grid's end points and middle.
 * The second is a quintic B-spline fitted to evenly spaced samples: it must pass through them, be
 * zero outside its span and stay constant on constant data. The third is a cubic Hermite
 * interpolator whose slopes come from the modified Akima routine.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "engine/analysers/CardinalQuinticBSpline.h"
#include "engine/analysers/CubicHermiteInterpolator.h"
#include "engine/analysers/DisplayFrequencyGrid.h"

TEST (DisplayFrequencyGrid, RunsFromTenHertzTo22Kilohertz)
{
    EXPECT_EQ (peq::DisplayFrequencyGrid::frequency (0), 10.0);
    EXPECT_NEAR (peq::DisplayFrequencyGrid::frequency (799), 22000.0, 1.0e-4);
    // The grid is frequency(i) = 10·2200^(i/799), because 22000 / 10 = 2200. Index 400 is
    // therefore just past the geometric middle.
    EXPECT_NEAR (peq::DisplayFrequencyGrid::frequency (400), 10.0 * std::pow (2200.0, 400.0 / 799.0), 1.0e-5);
}

TEST (QuinticBSpline, InterpolatesItsValuesAndIsZeroOutside)
{
    std::vector<float> y (162);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = (float) (std::sin (0.05 * (double) i) * 30.0 - 60.0);

    peq::CardinalQuinticBSpline s;
    s.fit (y.data(), (int) y.size(), -5.0, 5.0);
    // 162 samples give 166 coefficients, which is two more than the samples at each end.
    ASSERT_EQ (s.coefficients().size(), 166u);

    // Knot i lies at -5 + 5·i, so the last of the 162 knots is at 800.
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR (s (-5.0 + 5.0 * (double) i), y[i], 1.0e-3) << i;

    // Both probe points are half a step outside the knots at -5 and 800, and there the spline must
    // give exactly zero.
    EXPECT_EQ (s (-5.5), 0.0);
    EXPECT_EQ (s (800.5), 0.0);

    std::vector<float> flat (162, -42.0f);
    s.fit (flat.data(), 162, -5.0, 5.0);
    for (double t = 0.0; t <= 798.0; t += 7.0)
        EXPECT_NEAR (s (t), -42.0, 1.0e-6);
}

TEST (AkimaHermite, PassesThroughThePointsWithFixedEndSlopes)
{
    const std::vector<float> x { 0, 1, 2, 3, 4, 5 }, y { 0, 0, 1, 1, 1, 2 };
    std::vector<float> s (x.size()), scratch;
    peq::modifiedAkimaSlopes (x.data(), y.data(), (int) x.size(), s.data(), scratch);
    // The expected end slopes are 1 and -1, not the end secants of this data, which are 0 at the
    // front and 1 at the back.
    EXPECT_EQ (s.front(), 1.0f);
    EXPECT_EQ (s.back(), -1.0f);

    peq::cubic_hermite_interpolator<std::vector<float>> f (x, y, s);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR (f (x[i]), y[i], 1.0e-6f);

    // Flat neighbourhoods give zero slopes, so a plateau stays flat.
    EXPECT_NEAR (f (3.5f), 1.0f, 1.0e-6f);
    // Outside its points, the interpolator must return the end values y[0] = 0 and y[5] = 2.
    EXPECT_EQ (f (-1.0f), 0.0f);
    EXPECT_EQ (f (9.0f), 2.0f);
}
