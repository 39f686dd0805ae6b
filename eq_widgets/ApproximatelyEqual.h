// Float comparison with an absolute and a relative tolerance: two values are equal when they are
// identical (infinities included), differ by at most the smallest normal float, or differ by at
// most one float epsilon times the larger magnitude. NaN equals nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace peq
{
inline bool approximatelyEqual(float a, float b) noexcept
{
    if (a == b)
        return true;
    if (! std::isfinite(a) || ! std::isfinite(b))
        return false;
    const float difference = std::abs(a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * std::max(std::abs(a), std::abs(b));
}
} // namespace peq
