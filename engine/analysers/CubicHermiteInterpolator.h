#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace peq
{

/** Piecewise cubic Hermite interpolation through (x, y) points with given slopes.
    Outside the points it holds the end values. */
template <typename Container>
class cubic_hermite_interpolator
{
public:
    using value_type = typename Container::value_type;

    cubic_hermite_interpolator (Container xs, Container ys, Container slopes)
        : x (std::move (xs)), y (std::move (ys)), s (std::move (slopes)) {}

    value_type operator() (value_type at) const
    {
        return hermiteAt (x.data(), y.data(), s.data(), (int) x.size(), at);
    }

    /** The same evaluation over raw arrays of n increasing x values. */
    static value_type hermiteAt (const value_type* x, const value_type* y, const value_type* s, int n, value_type at)
    {
        if (n <= 0)
            return value_type (0);
        if (at <= x[0])
            return y[0];
        if (at >= x[n - 1])
            return y[n - 1];

        const auto k = (int) (std::upper_bound (x, x + n, at) - x) - 1;
        const auto h = x[k + 1] - x[k];
        const auto t = (at - x[k]) / h;
        const auto u = value_type (1) - t;

        return u * u * (y[k] * (value_type (1) + value_type (2) * t) + s[k] * (at - x[k]))
             + t * t * (y[k + 1] * (value_type (3) - value_type (2) * t) + h * s[k + 1] * (t - value_type (1)));
    }

private:
    Container x, y, s;
};

/** Slopes by the modified Akima rule, with the first slope fixed at +1 and the last at -1.
    A slope that comes out undefined (flat neighbourhood) is 0. Needs at least three points;
    fewer give zero slopes between the fixed ends. */
template <typename T>
void modifiedAkimaSlopes (const T* x, const T* y, int n, T* slopes, std::vector<T>& secants)
{
    if (n <= 0)
        return;

    std::fill (slopes, slopes + n, T (0));

    if (n >= 3)
    {
        // secants[i + 1] = m(i) for i = -1 .. n - 1
        secants.resize ((size_t) n + 1);
        auto m = [&] (int i) -> T& { return secants[(size_t) (i + 1)]; };

        for (int k = 0; k <= n - 2; ++k)
            m (k) = (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
        m (-1) = T (2) * m (0) - m (1);
        m (n - 1) = T (2) * m (n - 2) - m (n - 3);

        for (int i = 1; i <= n - 2; ++i)
        {
            const auto w1 = std::abs (m (i + 1) - m (i)) + std::abs (m (i + 1) + m (i)) / T (2);
            const auto w2 = std::abs (m (i - 1) - m (i - 2)) + std::abs (m (i - 1) + m (i - 2)) / T (2);
            const auto v = (w1 * m (i - 1) + w2 * m (i)) / (w1 + w2);
            slopes[i] = std::isnan (v) ? T (0) : v;
        }
    }

    slopes[0] = T (1);
    slopes[n - 1] = T (-1);
}

} // namespace peq
