// The values that are not finite numbers, for tests of what a display does when one arrives.
#pragma once

#include <limits>

namespace sorvane_test
{
struct NonFiniteValue
{
    const char* name;
    float value;
};

inline constexpr NonFiniteValue nonFiniteValues[] = {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "+inf", std::numeric_limits<float>::infinity() },
    { "-inf", -std::numeric_limits<float>::infinity() },
};
} // namespace sorvane_test
