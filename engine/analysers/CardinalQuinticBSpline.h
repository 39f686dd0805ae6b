#pragma once

#include <vector>

namespace peq
{

/** Interpolating quintic B-spline through equally spaced values y(i) at t0 + h i, with every
    first and second end derivative 0. n values give n + 4 coefficients; the spline is defined
    from t0 to t0 + (n - 1) h and is 0 outside. */
class CardinalQuinticBSpline
{
public:
    /** Fits the spline (allocates only when n grows). */
    void fit (const float* y, int n, double t0, double h);

    double operator() (double t) const noexcept;

    /** The centred cardinal B-spline of degree 5 (support -3 < x < 3). */
    static double b5 (double x) noexcept;

    const std::vector<double>& coefficients() const noexcept { return alpha; }

private:
    std::vector<double> alpha, band, rhs;
    double start = 0.0, inverseStep = 1.0;
};

} // namespace peq
