#pragma once

#include "engine/compressor/CompressorDetector.h"

#if defined(__SSE2__)
 #include <emmintrin.h>

 #if defined(__GNUC__)
  #define SORVANE_ALWAYS_INLINE inline __attribute__((always_inline))
  #define SORVANE_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
 #else
  #define SORVANE_ALWAYS_INLINE inline
  #define SORVANE_ALWAYS_INLINE_LAMBDA
 #endif

// The gain smoothing of two detectors, one per lane, over pieces of at most `piece` samples.
// Per sample, with the state y: the attack coefficient while more reduction is wanted (y above
// the target x), the release coefficient otherwise; y := a y + (1 - a) x. Both candidates are
// computed and one is selected, so the recursion carries no branch.
//
// A piece's targets are interleaved first (one frame per register) with their shares (1 - a) x
// of both candidates worked out ahead, so that the recursion through y is one multiply-add and
// a select long and its step only loads, selects and stores pairs; the smoothed pairs are
// spread back to the two channels afterwards. Everything here is inlined so that the loops
// that use it are built for the processor their caller is built for.
struct SmoothingPair
{
    static constexpr int piece = 64;

    // One piece's interleaved targets, their shares and the smoothed pairs.
    struct Piece
    {
        alignas (16) double targets[2 * piece];
        alignas (16) double attackShare[2 * piece];
        alignas (16) double releaseShare[2 * piece];
        alignas (16) float smoothed[2 * piece];
    };

    SmoothingPair (const CompressorDetector& first, const CompressorDetector& second,
                   const CompressorDetector::BlockSummary& firstSoFar,
                   const CompressorDetector::BlockSummary& secondSoFar) noexcept
        : attack (_mm_setr_pd (first.attackCoefficient, second.attackCoefficient)),
          release (_mm_setr_pd (first.releaseCoefficient, second.releaseCoefficient)),
          attackRest (_mm_sub_pd (_mm_set1_pd (1.0), attack)),
          releaseRest (_mm_sub_pd (_mm_set1_pd (1.0), release)),
          y (_mm_setr_pd (first.gainState, second.gainState)),
          deepest (_mm_setr_ps (firstSoFar.deepest, secondSoFar.deepest, 0.0f, 0.0f)),
          sum (_mm_setr_ps (firstSoFar.sum, secondSoFar.sum, 0.0f, 0.0f))
    {
    }

    // Takes the targets a[0..m-1] and b[0..m-1] into p, m <= piece.
    SORVANE_ALWAYS_INLINE void load (Piece& p, const float* a, const float* b, int m) const noexcept
    {
        int j = 0;
        for (; j + 4 <= m; j += 4)
        {
            const __m128 left = _mm_loadu_ps (a + j), right = _mm_loadu_ps (b + j);
            const __m128 low = _mm_unpacklo_ps (left, right), high = _mm_unpackhi_ps (left, right);
            take (p, j, _mm_cvtps_pd (low));
            take (p, j + 1, _mm_cvtps_pd (_mm_movehl_ps (low, low)));
            take (p, j + 2, _mm_cvtps_pd (high));
            take (p, j + 3, _mm_cvtps_pd (_mm_movehl_ps (high, high)));
        }
        for (; j < m; ++j)
            take (p, j, _mm_cvtps_pd (_mm_setr_ps (a[j], b[j], 0.0f, 0.0f)));
    }

    // One sample of the recursion, at position j of the loaded piece p.
    SORVANE_ALWAYS_INLINE void step (Piece& p, int j) noexcept
    {
        const __m128d x = _mm_load_pd (p.targets + 2 * j);
        const __m128d viaAttack = _mm_add_pd (_mm_mul_pd (attack, y), _mm_load_pd (p.attackShare + 2 * j));
        const __m128d viaRelease = _mm_add_pd (_mm_mul_pd (release, y), _mm_load_pd (p.releaseShare + 2 * j));
        const __m128d useAttack = _mm_cmpgt_pd (y, x);
        y = _mm_or_pd (_mm_and_pd (useAttack, viaAttack), _mm_andnot_pd (useAttack, viaRelease));

        const __m128 out = _mm_cvtpd_ps (y);
        deepest = _mm_min_ps (deepest, out);
        sum = _mm_add_ps (sum, out);
        _mm_storel_pi (reinterpret_cast<__m64*> (p.smoothed + 2 * j), out);
    }

    // Writes the first m smoothed values of p to a (and to b unless it is null).
    SORVANE_ALWAYS_INLINE static void spread (const Piece& p, float* a, float* b, int m) noexcept
    {
        int j = 0;
        for (; j + 4 <= m; j += 4)
        {
            const __m128 p0 = _mm_load_ps (p.smoothed + 2 * j), p1 = _mm_load_ps (p.smoothed + 2 * j + 4);
            _mm_storeu_ps (a + j, _mm_shuffle_ps (p0, p1, _MM_SHUFFLE (2, 0, 2, 0)));
            if (b != nullptr)
                _mm_storeu_ps (b + j, _mm_shuffle_ps (p0, p1, _MM_SHUFFLE (3, 1, 3, 1)));
        }
        for (; j < m; ++j)
        {
            a[j] = p.smoothed[2 * j];
            if (b != nullptr)
                b[j] = p.smoothed[2 * j + 1];
        }
    }

    // Hands the states and the summaries back (the second detector's only when it is given).
    void finish (CompressorDetector& first, CompressorDetector* second,
                 CompressorDetector::BlockSummary* summaries) const noexcept
    {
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
    }

    // Registers only, kept apart from the piece's arrays so that they stay in registers
    // through the loops.
    __m128d attack, release, attackRest, releaseRest, y;
    __m128 deepest, sum;

private:
    SORVANE_ALWAYS_INLINE void take (Piece& p, int j, __m128d x) const noexcept
    {
        _mm_store_pd (p.targets + 2 * j, x);
        _mm_store_pd (p.attackShare + 2 * j, _mm_mul_pd (attackRest, x));
        _mm_store_pd (p.releaseShare + 2 * j, _mm_mul_pd (releaseRest, x));
    }
};
#endif
