#include "engine/compressor/DetectorPipeline.h"

#include "engine/compressor/BlockMaths.h"
#include "engine/compressor/SmoothingPair.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
namespace
{
using Lanes = double __attribute__ ((vector_size (32)));
using FloatLanes = float __attribute__ ((vector_size (16)));

// The history of both detector filters over both channels, one lane each: lanes 0 and 1 hold
// the high-pass filter of the left and right channel, lanes 2 and 3 the low-pass filter.
struct CascadeHistory
{
    Lanes x1, x2, y1, y2;

    // Takes back lanes firstLane and firstLane + 1 from an earlier history: a filter that had
    // no piece of its own in a round keeps its history.
    void keepLanes (const CascadeHistory& earlier, int firstLane) noexcept
    {
        for (int lane = firstLane; lane < firstLane + 2; ++lane)
        {
            x1[lane] = earlier.x1[lane];
            x2[lane] = earlier.x2[lane];
            y1[lane] = earlier.y1[lane];
            y2[lane] = earlier.y2[lane];
        }
    }
};

inline void store (const Lanes& v, juce::Array<double>& high, juce::Array<double>& low) noexcept
{
    high.getReference (0) = v[0];
    high.getReference (1) = v[1];
    low.getReference (0) = v[2];
    low.getReference (1) = v[3];
}
} // namespace
#endif

#if defined(__SSE2__)
static_assert (DetectorPipeline::piece == SmoothingPair::piece, "one piece of the pipeline is one piece of the smoothing");
#endif

SORVANE_WIDE_LOOP
int DetectorPipeline::runStereo (DetectorFilter& highPass, DetectorFilter& lowPass, float* left, float* right,
                                 float link, const KneeCurve::Snapshot& curve,
                                 CompressorDetector& first, float* firstOut,
                                 CompressorDetector& second, float* secondOut,
                                 int numSamples, CompressorDetector::BlockSummary* summaries) noexcept
{
#if defined(__SSE2__)
    const int pieces = numSamples / piece;
    if (pieces == 0)
        return 0;

    const auto& h = highPass;
    const auto& q = lowPass;
    const Lanes b0 { h.b0, h.b0, q.b0, q.b0 }, b1 { h.b1, h.b1, q.b1, q.b1 }, b2 { h.b2, h.b2, q.b2, q.b2 };
    const Lanes a1 { h.a1, h.a1, q.a1, q.a1 }, a2 { h.a2, h.a2, q.a2, q.a2 };
    Lanes x1 { h.x1[0], h.x1[1], q.x1[0], q.x1[1] }, x2 { h.x2[0], h.x2[1], q.x2[0], q.x2[1] };
    Lanes y1 { h.y1[0], h.y1[1], q.y1[0], q.y1[1] }, y2 { h.y2[0], h.y2[1], q.y2[0], q.y2[1] };

    // One step of both filters: the same products in the same order as the filters' own
    // step, so that it rounds the same way; the low-pass lanes are fed the high-pass output
    // rounded to float.
    const auto filterStep = [&] (float* inOut) SORVANE_ALWAYS_INLINE_LAMBDA
    {
        const Lanes x { (double) inOut[0], (double) inOut[1], (double) inOut[2], (double) inOut[3] };
        const Lanes forward2 = b2 * x2;
        const Lanes forward1 = b1 * x1;
        const Lanes forward0 = b0 * x;
        const Lanes ff = (forward0 + forward1) + forward2;
        const Lanes back1 = a1 * y1;
        const Lanes back2 = a2 * y2;
        const Lanes y = (ff - back2) - back1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        const FloatLanes o = __builtin_convertvector (y, FloatLanes);
        std::memcpy (inOut, &o, sizeof o);
    };

    SmoothingPair smoothing (first, second, summaries[0], summaries[1]);
    SmoothingPair::Piece smoothingPiece;

    // Per step the four lanes' inputs, then outputs, in place: the high-pass filter's left and
    // right, then the low-pass filter's. Each round the high-pass outputs of the round before
    // move over to become the low-pass inputs, and the new piece comes in beside them. Before
    // the first round the low-pass lanes are fed silence.
    alignas (16) float lanes[4 * piece] = {};

    for (int k = 0; k <= pieces + 1; ++k)
    {
        const bool highPassRound = k < pieces;               // piece k
        const bool lowPassRound = k >= 1 && k <= pieces;     // piece k - 1
        const bool smoothingRound = k >= 2;                  // piece k - 2

        if (highPassRound || lowPassRound)
        {
            const float* l = left + k * piece;
            const float* r = right + k * piece;
            for (int j = 0; j < piece; j += 4)
            {
                const __m128 l4 = highPassRound ? _mm_loadu_ps (l + j) : _mm_setzero_ps();
                const __m128 r4 = highPassRound ? _mm_loadu_ps (r + j) : _mm_setzero_ps();
                const __m128 low = _mm_unpacklo_ps (l4, r4), high = _mm_unpackhi_ps (l4, r4);
                float* at = lanes + 4 * j;
                _mm_store_ps (at, _mm_movelh_ps (low, _mm_load_ps (at)));
                _mm_store_ps (at + 4, _mm_shuffle_ps (low, _mm_load_ps (at + 4), _MM_SHUFFLE (1, 0, 3, 2)));
                _mm_store_ps (at + 8, _mm_movelh_ps (high, _mm_load_ps (at + 8)));
                _mm_store_ps (at + 12, _mm_shuffle_ps (high, _mm_load_ps (at + 12), _MM_SHUFFLE (1, 0, 3, 2)));
            }

            const CascadeHistory before { x1, x2, y1, y2 };
            if (smoothingRound)
            {
                for (int j = 0; j < piece; ++j)
                {
                    filterStep (lanes + 4 * j);
                    smoothing.step (smoothingPiece, j);
                }
            }
            else
            {
                for (int j = 0; j < piece; ++j)
                    filterStep (lanes + 4 * j);
            }

            if (! (highPassRound && lowPassRound))
            {
                CascadeHistory now { x1, x2, y1, y2 };
                now.keepLanes (before, highPassRound ? 2 : 0);
                x1 = now.x1;
                x2 = now.x2;
                y1 = now.y1;
                y2 = now.y2;
            }
        }
        else
        {
            for (int j = 0; j < piece; ++j)
                smoothing.step (smoothingPiece, j);
        }

        if (smoothingRound)
        {
            const int p = (k - 2) * piece;
            SmoothingPair::spread (smoothingPiece, firstOut + p, secondOut + p, piece);
        }

        if (lowPassRound)
        {
            const int p = (k - 1) * piece;
            for (int j = 0; j < piece; j += 4)
            {
                const float* at = lanes + 4 * j;
                const __m128 first2 = _mm_shuffle_ps (_mm_load_ps (at), _mm_load_ps (at + 4), _MM_SHUFFLE (3, 2, 3, 2));
                const __m128 last2 = _mm_shuffle_ps (_mm_load_ps (at + 8), _mm_load_ps (at + 12), _MM_SHUFFLE (3, 2, 3, 2));
                _mm_storeu_ps (left + p + j, _mm_shuffle_ps (first2, last2, _MM_SHUFFLE (2, 0, 2, 0)));
                _mm_storeu_ps (right + p + j, _mm_shuffle_ps (first2, last2, _MM_SHUFFLE (3, 1, 3, 1)));
            }

            BlockMaths::linkedLevels (left + p, right + p, link, firstOut + p, secondOut + p, piece);
            BlockMaths::levelsInDecibels (firstOut + p, piece);
            BlockMaths::levelsInDecibels (secondOut + p, piece);
            BlockMaths::gainChanges (curve, firstOut + p, piece);
            BlockMaths::gainChanges (curve, secondOut + p, piece);
            smoothing.load (smoothingPiece, firstOut + p, secondOut + p, piece);
        }
    }

    store (x1, highPass.x1, lowPass.x1);
    store (x2, highPass.x2, lowPass.x2);
    store (y1, highPass.y1, lowPass.y1);
    store (y2, highPass.y2, lowPass.y2);
    smoothing.finish (first, &second, summaries);
    return pieces * piece;
#else
    juce::ignoreUnused (highPass, lowPass, left, right, link, curve, first, firstOut, second, secondOut, numSamples, summaries);
    return 0;
#endif
}
