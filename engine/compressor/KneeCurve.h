#pragma once

#include <algorithm>
#include <atomic>
#include <memory>

// Settings of the compressor's static curve and the point table its knee is drawn from.
// The settings are atomics because the message thread writes them; the point table is
// replaced whole by rebuildKneeCurve under the engine owner's lock.
struct KneeCurve
{
    // Positions in the point table: knots X0..X2, values Y0..Y2, slopes M0..M2.
    enum Point { X0 = 0, X1, X2, Y0, Y1, Y2, M0, M1, M2, numPoints };

    // Ratio used while the limiter flag is set.
    static constexpr float limiterRatio = 1000.0f;

    std::atomic<float> threshold { -20.0f };
    std::atomic<float> ratio { 2.0f };
    std::atomic<float> kneeWidth { 6.0f };  // half-width: the knee spans threshold -/+ kneeWidth
    std::atomic<float> kneeDepth { 0.5f };
    std::atomic<float> kneeSlope { 0.5f };
    std::atomic<float> range { 60.0f };     // 60 dB or more counts as 72 dB
    std::atomic<bool> limiter { false };
    std::unique_ptr<float[]> points;

    float effectiveRatio() const noexcept { return limiter.load() ? limiterRatio : ratio.load(); }

    // Everything one evaluation of the curve needs, read once so that a whole block can be
    // evaluated without touching the atomics per sample. The table must exist.
    struct Snapshot
    {
        explicit Snapshot (const KneeCurve& curve) noexcept;

        // Gain change in dB for an input level in dB; branch-free so that block loops vectorise.
        inline float gainChange (float in) const noexcept
        {
            const float line = lineOffset + in / ratio;

            const bool upper = in >= x[1];
            const float xa = upper ? x[1] : x[0], xb = upper ? x[2] : x[1];
            const float ya = upper ? y[1] : y[0], yb = upper ? y[2] : y[1];
            const float ma = upper ? m[1] : m[0], mb = upper ? m[2] : m[1];
            const float h = xb - xa, d = in - xa, t = d / h, u = 1.0f - t;
            float knee = ((1.0f + 2.0f * t) * ya + d * ma) * (u * u)
                       + ((3.0f - 2.0f * t) * yb + (t - 1.0f) * (h * mb)) * (t * t);
            knee = in < x[0] ? y[0] : knee;
            knee = in >= x[2] ? y[2] : knee;

            float out = in >= kneeEnd ? line : knee;
            const float floorLevel = in - range, ceilingLevel = in + range;
            out = out < floorLevel ? floorLevel : std::min (out, ceilingLevel);
            return kneeStart >= in ? 0.0f : out - in;
        }

        float kneeStart, kneeEnd, ratio, range, lineOffset;
        float x[3], y[3], m[3];
    };
};

// Builds a new point table from the curve's current settings and swaps it in.
void rebuildKneeCurve (KneeCurve& curve);
