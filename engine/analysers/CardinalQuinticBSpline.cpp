/*
 * Fits and evaluates a quintic B-spline on evenly spaced knots through n samples. fit builds a
 * banded system of n + 4 coefficients, with one row per sample and two extra rows at each end
 * built from the first or last sample, then solves it by band elimination and back substitution.
 * operator() sums only the basis functions that overlap the requested point. fit must run before
 * evaluation; until then the coefficient list is empty and every value is 0.
 */
#include "engine/analysers/CardinalQuinticBSpline.h"

#include <algorithm>
#include <cmath>

namespace peq
{

double CardinalQuinticBSpline::b5 (double x) noexcept
{
    // The centred quintic B-spline is computed as a sum of truncated fifth powers with alternating
    // binomial weights, divided by 5! = 120. For example, b5(0) = (243 - 192 + 15) / 120 = 0.55,
    // b5(1) = 26/120 and b5(2) = 1/120; the value is 0 wherever |x| >= 3.
    static constexpr double binomial[] = { 1, 6, 15, 20, 15, 6, 1 };
    double sum = 0.0;
    for (int k = 0; k <= 6; ++k)
    {
        const auto v = x + 3.0 - k;
        if (v > 0.0)
            sum += ((k & 1) != 0 ? -binomial[k] : binomial[k]) * v * v * v * v * v;
    }
    return sum / 120.0;
}

void CardinalQuinticBSpline::fit (const float* y, int n, double t0, double h)
{
    start = t0;
    inverseStep = 1.0 / h;

    if (n < 2)
    {
        // With one sample, all five coefficients equal it, so the spline is flat at that value.
        // With no samples the list is empty and every evaluation gives 0.
        alpha.assign ((size_t) std::max (0, n + 4), n == 1 ? (double) y[0] : 0.0);
        return;
    }

    const int m = n + 4;
    alpha.resize ((size_t) m);
    rhs.resize ((size_t) m);
    band.assign ((size_t) m * 5, 0.0);   // columns r - 2 .. r + 2 of row r

    auto at = [&] (int r, int c) -> double& { return band[(size_t) r * 5 + (size_t) (c - r + 2)]; };
    auto setRow = [&] (int r, int firstColumn, std::initializer_list<double> values, double value)
    {
        int c = firstColumn;
        for (auto v : values)
            at (r, c++) = v;
        rhs[(size_t) r] = value;
    };

    setRow (0, 0, { 1, 10, 9 }, 20.0 * y[0]);
    setRow (1, 0, { 1, 18, 33, 8 }, 60.0 * y[0]);
    // Row r makes the spline at sample r - 2 equal its value, using b5's values at integer offsets
    // (1, 26, 66, 26, 1 over 120) scaled by 120.
    for (int r = 2; r <= n + 1; ++r)
        setRow (r, r - 2, { 1, 26, 66, 26, 1 }, 120.0 * y[r - 2]);
    setRow (n + 2, n, { 8, 33, 18, 1 }, 60.0 * y[n - 1]);
    setRow (n + 3, n + 1, { 9, 10, 1 }, 20.0 * y[n - 1]);

    // Elimination along the band without pivoting (the system is diagonally dominant in its
    // interior; the end rows reduce cleanly).
    for (int k = 0; k < m; ++k)
    {
        // Row i covers columns i - 2 to i + 2, so each pivot only touches the next two rows and
        // columns, and the loops stay inside the five-wide band.
        const auto pivot = at (k, k);
        for (int i = k + 1; i <= std::min (k + 2, m - 1); ++i)
        {
            const auto f = at (i, k) / pivot;
            if (f == 0.0)
                continue;
            for (int j = k; j <= std::min (k + 2, m - 1); ++j)
                at (i, j) -= f * at (k, j);
            rhs[(size_t) i] -= f * rhs[(size_t) k];
        }
    }

    // Back substitution needs only the two coefficients to the right of each row.
    for (int k = m - 1; k >= 0; --k)
    {
        auto v = rhs[(size_t) k];
        for (int j = k + 1; j <= std::min (k + 2, m - 1); ++j)
            v -= at (k, j) * alpha[(size_t) j];
        alpha[(size_t) k] = v / at (k, k);
    }
}

double CardinalQuinticBSpline::operator() (double t) const noexcept
{
    const int m = (int) alpha.size();
    if (m == 0)
        return 0.0;

    const auto u = (t - start) * inverseStep;
    // u runs from 0 at the first sample to m - 5 = n - 1 at the last; outside that range the value
    // is 0. In the analyser, t = 0 gives u = 1, the second coarse point.
    if (u < 0.0 || u > (double) (m - 5))
        return 0.0;

    // Only coefficients j with u - 1 < j < u + 5 can contribute; the rounded ends may add a
    // boundary term where b5 is 0.
    const auto first = std::max (0, (int) std::ceil (u - 1.0));
    const auto last = std::min (m - 1, (int) std::floor (u + 5.0));

    double sum = 0.0;
    for (int j = first; j <= last; ++j)
        sum += alpha[(size_t) j] * b5 (u - j + 2.0);
    return sum;
}

} // namespace peq
