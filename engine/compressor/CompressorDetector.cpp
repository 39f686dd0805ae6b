#include "engine/compressor/CompressorDetector.h"

#include "engine/compressor/BlockMaths.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
double coefficientFor (double seconds, double sampleRate) noexcept
{
    return std::exp (-1.0 / (seconds * sampleRate));
}
} // namespace

void CompressorDetector::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    envelopeCoefficient = std::exp (-1.0 / (0.2 * sampleRate));
    envelopeComplement = 1.0 - envelopeCoefficient;

    attackCoefficient = coefficientFor (attackTime, sampleRate);
    releaseCoefficient = coefficientFor (releaseTime, sampleRate);

    // The envelopes carry over, unless a value that is not a finite number got into them.
    if (! (std::isfinite (peakEnvelope) && std::isfinite (powerEnvelope)))
        peakEnvelope = powerEnvelope = 0.0;

    gainState = 0.0;
    makeUpWeight = 0.03;
    makeUpKeep = 0.97;
    makeUpFirst = true;
}

void CompressorDetector::setAttackTime (double seconds) noexcept
{
    if (seconds != attackTime)
    {
        attackTime = seconds;
        attackCoefficient = coefficientFor (seconds, sampleRate);
    }
}

void CompressorDetector::setReleaseTime (double seconds) noexcept
{
    if (seconds != releaseTime)
    {
        releaseTime = seconds;
        releaseCoefficient = coefficientFor (seconds, sampleRate);
    }
}

// Per sample, with the state y: the attack coefficient while more reduction is wanted (y above
// the target x), the release coefficient otherwise; y := a y + (1 - a) x. Both candidates are
// computed and one is selected, so the recursion carries no branch; the two detectors take one
// lane each (a single detector's lane is shadowed in the other and not stored).
SORVANE_WIDE_LOOP
void CompressorDetector::smoothBlock (CompressorDetector& first, float* a,
                                      CompressorDetector* second, float* b,
                                      int n, BlockSummary* summaries) noexcept
{
    CompressorDetector& other = second != nullptr ? *second : first;
    const float* bIn = second != nullptr ? b : a;

#if defined(__SSE2__)
    const __m128d attack = _mm_setr_pd (first.attackCoefficient, other.attackCoefficient);
    const __m128d release = _mm_setr_pd (first.releaseCoefficient, other.releaseCoefficient);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d attackRest = _mm_sub_pd (one, attack);
    const __m128d releaseRest = _mm_sub_pd (one, release);
    __m128d y = _mm_setr_pd (first.gainState, other.gainState);
    __m128 deepest = _mm_set1_ps (std::numeric_limits<float>::max());
    __m128 sum = _mm_setzero_ps();

    // A piece at a time, the targets are interleaved (one frame per register) and their shares
    // (1 - a) x of both candidates worked out ahead, so that the recursion through y is one
    // multiply-add and a select long and its loop only loads, selects and stores pairs. The
    // smoothed pairs are spread back to the two channels after the piece.
    constexpr int piece = 64;
    alignas (16) double targets[2 * piece], attackShare[2 * piece], releaseShare[2 * piece];
    alignas (16) float smoothed[2 * piece];

    for (int start = 0; start < n; start += piece)
    {
        const int m = std::min (piece, n - start);
        const float* aPiece = a + start;
        const float* bPiece = bIn + start;
        int j = 0;

        for (; j + 4 <= m; j += 4)
        {
            const __m128 left = _mm_loadu_ps (aPiece + j), right = _mm_loadu_ps (bPiece + j);
            const __m128 low = _mm_unpacklo_ps (left, right), high = _mm_unpackhi_ps (left, right);
            const __m128d x[4] = { _mm_cvtps_pd (low), _mm_cvtps_pd (_mm_movehl_ps (low, low)),
                                   _mm_cvtps_pd (high), _mm_cvtps_pd (_mm_movehl_ps (high, high)) };
            for (int k = 0; k < 4; ++k)
            {
                _mm_store_pd (targets + 2 * (j + k), x[k]);
                _mm_store_pd (attackShare + 2 * (j + k), _mm_mul_pd (attackRest, x[k]));
                _mm_store_pd (releaseShare + 2 * (j + k), _mm_mul_pd (releaseRest, x[k]));
            }
        }
        for (; j < m; ++j)
        {
            const __m128d x = _mm_cvtps_pd (_mm_setr_ps (aPiece[j], bPiece[j], 0.0f, 0.0f));
            _mm_store_pd (targets + 2 * j, x);
            _mm_store_pd (attackShare + 2 * j, _mm_mul_pd (attackRest, x));
            _mm_store_pd (releaseShare + 2 * j, _mm_mul_pd (releaseRest, x));
        }

        for (j = 0; j < m; ++j)
        {
            const __m128d x = _mm_load_pd (targets + 2 * j);
            const __m128d viaAttack = _mm_add_pd (_mm_mul_pd (attack, y), _mm_load_pd (attackShare + 2 * j));
            const __m128d viaRelease = _mm_add_pd (_mm_mul_pd (release, y), _mm_load_pd (releaseShare + 2 * j));
            const __m128d useAttack = _mm_cmpgt_pd (y, x);
            y = _mm_or_pd (_mm_and_pd (useAttack, viaAttack), _mm_andnot_pd (useAttack, viaRelease));

            const __m128 out = _mm_cvtpd_ps (y);
            deepest = _mm_min_ps (deepest, out);
            sum = _mm_add_ps (sum, out);
            _mm_storel_pi (reinterpret_cast<__m64*> (smoothed + 2 * j), out);
        }

        float* aOut = a + start;
        float* bOut = second != nullptr ? b + start : nullptr;
        for (j = 0; j + 4 <= m; j += 4)
        {
            const __m128 p0 = _mm_load_ps (smoothed + 2 * j), p1 = _mm_load_ps (smoothed + 2 * j + 4);
            _mm_storeu_ps (aOut + j, _mm_shuffle_ps (p0, p1, _MM_SHUFFLE (2, 0, 2, 0)));
            if (bOut != nullptr)
                _mm_storeu_ps (bOut + j, _mm_shuffle_ps (p0, p1, _MM_SHUFFLE (3, 1, 3, 1)));
        }
        for (; j < m; ++j)
        {
            aOut[j] = smoothed[2 * j];
            if (bOut != nullptr)
                bOut[j] = smoothed[2 * j + 1];
        }
    }

    alignas (16) double state[2];
    _mm_store_pd (state, y);
    alignas (16) float lanes[2][4];
    _mm_store_ps (lanes[0], deepest);
    _mm_store_ps (lanes[1], sum);

    first.gainState = state[0];
    summaries[0] = { lanes[0][0], lanes[1][0] };
    if (second != nullptr)
    {
        second->gainState = state[1];
        summaries[1] = { lanes[0][1], lanes[1][1] };
    }
#else
    CompressorDetector* detectors[2] = { &first, second };
    float* channels[2] = { a, b };
    for (int lane = 0; lane < (second != nullptr ? 2 : 1); ++lane)
    {
        auto& d = *detectors[lane];
        float* s = channels[lane];
        const double att = d.attackCoefficient, rel = d.releaseCoefficient;
        double y = d.gainState;
        float deepest = std::numeric_limits<float>::max(), sum = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const double x = s[i];
            const double viaAttack = att * y + (1.0 - att) * x;
            const double viaRelease = rel * y + (1.0 - rel) * x;
            y = y > x ? viaAttack : viaRelease;
            s[i] = (float) y;
            deepest = std::min (deepest, s[i]);
            sum += s[i];
        }
        d.gainState = y;
        summaries[lane] = { deepest, sum };
    }
#endif
}
