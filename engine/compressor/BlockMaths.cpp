/*
 * Block loops for a compressor gain path: magnitudes to decibels, decibels through
 * KneeCurve::Snapshot::gainChange, decibels to linear gains, and stereo level linking. The
 * logarithm and the power come from the float's exponent bits plus short polynomials, with -100 dB
 * as the floor both ways.
 */
#include "engine/compressor/BlockMaths.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
inline std::int32_t bitsOf (float v) noexcept
{
    std::int32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

inline float floatOf (std::int32_t b) noexcept
{
    float v;
    std::memcpy (&v, &b, sizeof v);
    return v;
}

// 20 log10(2): decibels per octave of amplitude.
constexpr float decibelsPerOctave = 6.0205999132796239f;

inline float levelOf (float sample) noexcept
{
    float a = sample < 0.0f ? -sample : sample;
    // Below 1e-6 the level would be -120 dB, but the floor below turns it into -100; this also
    // keeps zero and denormals out of the bit maths.
    a = a > 1.0e-6f ? a : 1.0e-6f;  // also replaces a value that is not a number

    // a = mantissa * 2^exponent with the mantissa in [sqrt(1/2), sqrt(2)).
    const std::int32_t bits = bitsOf (a);
    std::int32_t exponent = ((bits >> 23) & 0xff) - 127;
    // Setting the exponent field to the bias puts the mantissa in [1, 2). Example: 1.5 is halved
    // to 0.75 with exponent 1, giving about 6.02 × 0.585 ≈ 3.52 dB.
    float mantissa = floatOf ((bits & 0x007fffff) | 0x3f800000);
    const bool high = mantissa > 1.41421356f;
    mantissa = high ? mantissa * 0.5f : mantissa;
    exponent += high ? 1 : 0;

    // log2(mantissa) = 2/ln2 * atanh(f), f = (m - 1)/(m + 1), |f| <= 0.1716.
    const float f = (mantissa - 1.0f) / (mantissa + 1.0f);
    const float f2 = f * f;
    const float series = f * (2.8853900817779268f
                       + f2 * (0.96179669392597560f
                       + f2 * (0.57707801635558536f
                       + f2 * (0.41219858311113240f
                       + f2 * 0.32059889797532520f))));

    const float level = decibelsPerOctave * ((float) exponent + series);
    return level > -100.0f ? level : -100.0f;
}

inline float gainOf (float decibels) noexcept
{
    // 10^(0.05 v) = 2^(0.05 v log2 10), split into 2^n * 2^f with |f| <= 0.5.
    float e = (decibels * 0.05f) * 3.3219280948873623f;
    // The clamp keeps n plus the bias inside the exponent field.
    e = e < -125.0f ? -125.0f : e;
    e = e > 127.0f ? 127.0f : e;

    constexpr float roundingShift = 12582912.0f;  // 1.5 * 2^23: adding it rounds to an integer
    const float shifted = e + roundingShift;
    // Because the sum's last-place unit is 1, its low mantissa bits hold round (e), negative
    // values included. Example: -6.0206 dB gives e ≈ -1, n = -1, p ≈ 1 and gain 0.5.
    const std::int32_t n = bitsOf (shifted) - bitsOf (roundingShift);
    const float g = (e - (shifted - roundingShift)) * 0.69314718055994531f;

    const float p = 1.0f + g * (1.0f + g * (0.5f + g * (1.6666667e-1f + g * (4.1666667e-2f
                  + g * (8.3333333e-3f + g * (1.3888889e-3f + g * 1.9841270e-4f))))));
    // Adds n to the exponent field. Unsigned, so a NaN level (whose n is meaningless and is
    // thrown away below) cannot overflow.
    const auto bits = (std::uint32_t) bitsOf (p) + ((std::uint32_t) n << 23);
    const float gain = floatOf ((std::int32_t) bits);
    // Levels at or below levelOf's -100 dB floor, and NaN, give silence.
    return decibels > -100.0f ? gain : 0.0f;
}

inline void linkPair (float a, float b, float link, float& left, float& right) noexcept
{
    const float x = std::abs (a), y = std::abs (b);
    const float xLinked = x * link, yLinked = y * link;
    // Each side takes the larger of its own magnitude and the other's times link. Example: link
    // 0.5, a = 0.2, b = -0.8 gives left 0.4 and right 0.8; link 1 gives both the maximum.
    left = x < yLinked ? yLinked : x;
    right = xLinked < y ? y : xLinked;
}
} // namespace

SORVANE_WIDE_LOOP
void BlockMaths::levelsInDecibels (float* samples, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = levelOf (samples[i]);
}

SORVANE_WIDE_LOOP
void BlockMaths::gainChanges (const KneeCurve::Snapshot& curve, float* samples, int count) noexcept
{
    const KneeCurve::Snapshot c = curve;
    for (int i = 0; i < count; ++i)
        samples[i] = c.gainChange (samples[i]);
}

SORVANE_WIDE_LOOP
void BlockMaths::decibelsToGains (float* samples, float offsetDb, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = gainOf (samples[i] + offsetDb);
}

SORVANE_WIDE_LOOP
void BlockMaths::linkedLevels (const float* a, const float* b, float link, float* left, float* right, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        linkPair (a[i], b[i], link, left[i], right[i]);
}

SORVANE_WIDE_LOOP
void BlockMaths::applyGains (float* samples, const float* decibels, float offsetDb, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] *= gainOf (decibels[i] + offsetDb);
}

float BlockMaths::levelInDecibels (float sample) noexcept { return levelOf (sample); }
float BlockMaths::decibelsToGain (float decibels) noexcept { return gainOf (decibels); }
