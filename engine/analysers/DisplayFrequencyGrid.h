#pragma once

#include <array>

namespace peq
{

/** The logarithmic display grid of the equaliser: F(j) = 10 * 2200^(j / 799) Hz for
    j = 0 .. 799 (10 Hz to 22 kHz), rounded to nine significant digits. The analyser curves
    use every second point; the response curves use all of them. */
struct DisplayFrequencyGrid
{
    static constexpr int numPoints = 800;

    /** F(j); j is clamped to the table. */
    static double frequency (int j) noexcept;
    static const double* table() noexcept;
    /** The whole table, built once on first use. */
    static const std::array<double, numPoints>& values() noexcept;
};

} // namespace peq
