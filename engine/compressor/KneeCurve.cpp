/*
 * Builds the knee's point table from the curve settings, and copies settings and table into a
 * Snapshot for evaluating a whole block. rebuildKneeCurve writes knots, values and slopes into a
 * fresh table and swaps it in. The Snapshot constructor reads that table directly, so a table must
 * have been built before any Snapshot is taken.
 */
#include "engine/compressor/KneeCurve.h"

void rebuildKneeCurve (KneeCurve& curve)
{
    const float t = curve.threshold.load();
    const float r = curve.effectiveRatio();
    const float w = curve.kneeWidth.load();
    const float depth = curve.kneeDepth.load();
    const float slope = curve.kneeSlope.load();

    std::unique_ptr<float[]> table (new float[KneeCurve::numPoints]);
    table[KneeCurve::X0] = t - w;
    table[KneeCurve::X1] = t;
    table[KneeCurve::X2] = t + w;
    table[KneeCurve::Y0] = t - w;
    // The knee passes the threshold below the identity line, by up to 0.75 W (0.5 - 0.5/R).
    table[KneeCurve::Y1] = ((-0.5f / r + 1.0f) + (-0.5f)) * ((depth * -0.75f) * w) + t;
    table[KneeCurve::Y2] = w / r + t;
    table[KneeCurve::M0] = 1.0f;
    table[KneeCurve::M1] = (1.0f - slope) / r + slope;
    table[KneeCurve::M2] = 1.0f / r;

    curve.points.swap (table);
    // the previous table goes with `table` here
}

KneeCurve::Snapshot::Snapshot (const KneeCurve& curve) noexcept
{
    const float t = curve.threshold.load();
    const float w = curve.kneeWidth.load();
    const float rangeSetting = curve.range.load();

    ratio = curve.effectiveRatio();
    kneeStart = t - w;
    kneeEnd = t + w;
    // A range setting of 60 dB or more becomes 72 dB: 59 stays 59, while 60 gives 72.
    range = rangeSetting < 60.0f ? rangeSetting : 72.0f;
    // This offset makes the line above the knee, lineOffset + in / ratio, pass through the
    // threshold. With t = -20 and ratio 2 the offset is -10, and an input of -20 maps to -20.
    lineOffset = t * (1.0f - 1.0f / ratio);

    const float* p = curve.points.get();
    for (int i = 0; i < 3; ++i)
    {
        x[i] = p[KneeCurve::X0 + i];
        y[i] = p[KneeCurve::Y0 + i];
        m[i] = p[KneeCurve::M0 + i];
    }
}
