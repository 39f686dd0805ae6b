// The equaliser display's coordinate maps: frequency to x on a logarithmic axis from 10 Hz to
// 22 kHz, gain to y around the middle of the inner area, and the display's level ranges.
#pragma once

#include <cmath>

namespace peq::display
{
constexpr double minFrequency = 10.0;
constexpr double maxFrequency = 22000.0;
constexpr double logRange = 7.696212639346407; // ln(22000 / 10)
constexpr int numPoints = 800;                  // the display frequency grid

// Fraction of the width at which a frequency lies.
inline double frequencyFraction(double f) noexcept
{
    return std::log(f / minFrequency) / logRange;
}

inline float xForFrequency(double f, float left, float innerWidth) noexcept
{
    return left + innerWidth * (float) frequencyFraction(f);
}

// x of display grid point i (0..799).
inline float xForPoint(int i, float left, float innerWidth) noexcept
{
    return left + innerWidth * (float) i / (float) (numPoints - 1);
}

inline float yForGain(float gainDb, float top, float innerHeight, float maximumDb) noexcept
{
    return top + innerHeight / 2.0f - (gainDb / maximumDb) * innerHeight / 2.0f;
}

// The level range of "maximum_db" choice 0, 1, 2 ("6 dB", "12 dB", "30 dB").
inline float maximumDbForIndex(unsigned index) noexcept
{
    switch (index)
    {
        case 0: return 6.0f;
        case 1: return 12.0f;
        default: return 30.0f;
    }
}

// The analyser spectra's level range: 0 dB at the top of the inner area, -72 dB at its bottom.
constexpr float analyserTopDb = 0.0f;
constexpr float analyserBottomDb = -72.0f;
} // namespace peq::display
