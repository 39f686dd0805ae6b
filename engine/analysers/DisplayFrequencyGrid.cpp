/*
 * Builds the 800-point logarithmic display frequency table once and serves it by pointer, by array
 * or by clamped index.
 */
#include "engine/analysers/DisplayFrequencyGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace peq
{

namespace
{
    std::array<double, DisplayFrequencyGrid::numPoints> makeTable()
    {
        std::array<double, DisplayFrequencyGrid::numPoints> t {};
        for (int j = 0; j < DisplayFrequencyGrid::numPoints; ++j)
        {
            char text[32];
            // Printing to nine significant digits and parsing back rounds each value; j = 0 gives
            // 10 and j = 799 gives 22000.
            std::snprintf (text, sizeof (text), "%.9g", 10.0 * std::pow (2200.0, j / 799.0));
            t[(size_t) j] = std::strtod (text, nullptr);
        }
        return t;
    }
}

const std::array<double, DisplayFrequencyGrid::numPoints>& DisplayFrequencyGrid::values() noexcept
{
    static const auto t = makeTable();
    return t;
}

const double* DisplayFrequencyGrid::table() noexcept
{
    return values().data();
}

double DisplayFrequencyGrid::frequency (int j) noexcept
{
    // Out-of-range indices clamp, so frequency (-3) is 10 Hz.
    return table()[std::clamp (j, 0, numPoints - 1)];
}

} // namespace peq
