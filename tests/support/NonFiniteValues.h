// Values outside every display's range, for tests of what a display does when one arrives:
// values that are not finite numbers, and finite ones far beyond any range.
#pragma once

#include <limits>
#include <vector>

namespace sorvane_test
{
struct OutOfRangeValue
{
    const char* name;
    float value;
};

inline constexpr OutOfRangeValue nonFiniteValues[] = {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "+inf", std::numeric_limits<float>::infinity() },
    { "-inf", -std::numeric_limits<float>::infinity() },
};

// As samples they lie 40 dB (100) to 600 dB (1e30) above full scale; as levels or reductions
// in dB, the negative ones lie far below any range. 1e15 squares to a finite float, 1e20 and
// 1e30 do not.
inline constexpr OutOfRangeValue hugeFiniteValues[] = {
    { "1e30", 1.0e30f },
    { "-1e30", -1.0e30f },
    { "1e20", 1.0e20f },
    { "1e15", 1.0e15f },
    { "100", 100.0f },
    { "-400", -400.0f },
};

// Both lists, the values that are not finite numbers first.
inline std::vector<OutOfRangeValue> outOfRangeValues()
{
    std::vector<OutOfRangeValue> all (std::begin (nonFiniteValues), std::end (nonFiniteValues));
    all.insert (all.end(), std::begin (hugeFiniteValues), std::end (hugeFiniteValues));
    return all;
}

// The edge of the range a huge value is shown at, as a value of its own: the infinity of its sign.
inline float infinityOfItsSign (float value)
{
    return value < 0.0f ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}
} // namespace sorvane_test
