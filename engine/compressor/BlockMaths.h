#pragma once

#include "engine/compressor/KneeCurve.h"

// Marks a hot loop to be built twice on x86-64, for the baseline and for AVX2/FMA-class
// processors; the loader picks the version the processor can run. Not under ThreadSanitizer:
// the loader runs the version resolvers before the sanitizer's runtime is set up.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(SORVANE_TSAN)
 #define SORVANE_WIDE_LOOP __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
 #define SORVANE_WIDE_LOOP
#endif

// Whole-block maths of the compressor's detectors: the logarithms, the static curve and the
// exponentials run over blocks so that the compiler can vectorise them. On x86-64 each loop is
// built twice, for the baseline and for AVX2-class processors, and picked when the program loads.
struct BlockMaths
{
    // samples[i] := 20 log10(max(|samples[i]|, 1e-6)), floored at -100 dB; a value that is not
    // a number gives -100 dB.
    static void levelsInDecibels (float* samples, int count) noexcept;

    // samples[i] := gain change in dB of the curve at the level samples[i].
    static void gainChanges (const KneeCurve::Snapshot& curve, float* samples, int count) noexcept;

    // samples[i] := linear gain of (samples[i] + offsetDb): 10^(0.05 v) above -100 dB, else 0.
    static void decibelsToGains (float* samples, float offsetDb, int count) noexcept;

    // The linked detector pair of stereo mode: left[i] := max(|a[i]|, link |b[i]|) and
    // right[i] := max(link |a[i]|, |b[i]|).
    static void linkedLevels (const float* a, const float* b, float link, float* left, float* right, int count) noexcept;

    // samples[i] *= linear gain of (decibels[i] + offsetDb): decibelsToGains and a multiply in
    // one pass, leaving decibels as it is.
    static void applyGains (float* samples, const float* decibels, float offsetDb, int count) noexcept;

    // Single values through exactly the code of the block loops.
    static float levelInDecibels (float sample) noexcept;
    static float decibelsToGain (float decibels) noexcept;
};
