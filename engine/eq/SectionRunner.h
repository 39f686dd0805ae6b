// The equaliser's second-order sections run over blocks, in the transposed direct form II
// with normalised coefficients c = { b0, b1, b2, a1, a2 } and two state values per channel:
//
//   y = x b0 + s1;   s1 = (x b1 - y a1) + s2;   s2 = x b2 - y a2
//
// A section's recursion is a chain of dependent multiplies and adds, so one channel at a time
// leaves the processor waiting. Here the two channels of a pair take one vector lane each, and
// two sections in a row run together with the second one sample behind the first, four lanes
// at once. Every lane does exactly the scalar operations in the scalar order, so the results
// are those of running each section over each channel alone. Built without fused multiply-add,
// which would round differently.
#pragma once

#include <array>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace peq::sections
{
// One section over one channel.
inline void runSection(const float* c, float* state, float* x, int n) noexcept
{
    const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    float s1 = state[0], s2 = state[1];
    for (int i = 0; i < n; ++i)
    {
        const float in = x[i];
        const float out = (in * b0) + s1;
        x[i] = out;
        s1 = (in * b1) - (out * a1) + s2;
        s2 = (in * b2) - (out * a2);
    }
    state[0] = s1;
    state[1] = s2;
}

#if defined(__SSE2__)
namespace detail
{
struct Lanes
{
    __m128 b0, b1, b2, a1, a2;
};

inline Lanes lanesOf(const float* first, const float* second) noexcept
{
    return { _mm_setr_ps(first[0], first[0], second[0], second[0]), _mm_setr_ps(first[1], first[1], second[1], second[1]),
             _mm_setr_ps(first[2], first[2], second[2], second[2]), _mm_setr_ps(first[3], first[3], second[3], second[3]),
             _mm_setr_ps(first[4], first[4], second[4], second[4]) };
}

// One step of every lane: returns the outputs and advances the states.
inline __m128 step(const Lanes& k, __m128 in, __m128& s1, __m128& s2) noexcept
{
    const __m128 out = _mm_add_ps(_mm_mul_ps(in, k.b0), s1);
    s1 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(in, k.b1), _mm_mul_ps(out, k.a1)), s2);
    s2 = _mm_sub_ps(_mm_mul_ps(in, k.b2), _mm_mul_ps(out, k.a2));
    return out;
}

inline __m128 pairAt(const float* left, const float* right, int i) noexcept
{
    return _mm_unpacklo_ps(_mm_load_ss(left + i), _mm_load_ss(right + i));
}

// Lanes 0-1 from a, lanes 2-3 from b.
inline __m128 lowFromHighFrom(__m128 a, __m128 b) noexcept
{
    return _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 2, 1, 0));
}
} // namespace detail

// One section over a channel pair; states[0] and states[1] are the two channels' states.
inline void runSectionOnPair(const float* c, float* leftState, float* rightState, float* const* x, int n) noexcept
{
    using namespace detail;
    const Lanes k = lanesOf(c, c);
    __m128 s1 = _mm_setr_ps(leftState[0], rightState[0], 0.0f, 0.0f);
    __m128 s2 = _mm_setr_ps(leftState[1], rightState[1], 0.0f, 0.0f);
    float* left = x[0];
    float* right = x[1];
    for (int i = 0; i < n; ++i)
    {
        const __m128 out = step(k, pairAt(left, right, i), s1, s2);
        _mm_store_ss(left + i, out);
        _mm_store_ss(right + i, _mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    alignas(16) float v1[4], v2[4];
    _mm_store_ps(v1, s1);
    _mm_store_ps(v2, s2);
    leftState[0] = v1[0];
    rightState[0] = v1[1];
    leftState[1] = v2[0];
    rightState[1] = v2[1];
}

// Two sections in a row over a channel pair. states: first section left, first right,
// second left, second right.
inline void runTwoSectionsOnPair(const float* first, const float* second, const std::array<float*, 4>& states,
                                 float* const* x, int n) noexcept
{
    using namespace detail;
    if (n <= 0)
        return;

    const Lanes k = lanesOf(first, second);
    __m128 s1 = _mm_setr_ps(states[0][0], states[1][0], states[2][0], states[3][0]);
    __m128 s2 = _mm_setr_ps(states[0][1], states[1][1], states[2][1], states[3][1]);
    float* left = x[0];
    float* right = x[1];

    // Step 0: only the first section moves (the second one's lanes keep their states).
    __m128 out;
    {
        __m128 t1 = s1, t2 = s2;
        out = step(k, pairAt(left, right, 0), t1, t2);
        s1 = lowFromHighFrom(t1, s1);
        s2 = lowFromHighFrom(t2, s2);
    }

    // Step i: the first section takes sample i, the second one the first's output for i - 1,
    // which it returns as the final sample i - 1.
    for (int i = 1; i < n; ++i)
    {
        out = step(k, _mm_movelh_ps(pairAt(left, right, i), out), s1, s2);
        const __m128 done = _mm_movehl_ps(out, out);
        _mm_store_ss(left + i - 1, done);
        _mm_store_ss(right + i - 1, _mm_shuffle_ps(done, done, _MM_SHUFFLE(1, 1, 1, 1)));
    }

    // Last step: only the second section moves, on the first's output for n - 1.
    {
        __m128 t1 = s1, t2 = s2;
        out = step(k, _mm_movelh_ps(_mm_setzero_ps(), out), t1, t2);
        s1 = lowFromHighFrom(s1, t1);
        s2 = lowFromHighFrom(s2, t2);
        const __m128 done = _mm_movehl_ps(out, out);
        _mm_store_ss(left + n - 1, done);
        _mm_store_ss(right + n - 1, _mm_shuffle_ps(done, done, _MM_SHUFFLE(1, 1, 1, 1)));
    }

    alignas(16) float v1[4], v2[4];
    _mm_store_ps(v1, s1);
    _mm_store_ps(v2, s2);
    for (size_t lane = 0; lane < 4; ++lane)
    {
        states[lane][0] = v1[lane];
        states[lane][1] = v2[lane];
    }
}
#else
inline void runSectionOnPair(const float* c, float* leftState, float* rightState, float* const* x, int n) noexcept
{
    runSection(c, leftState, x[0], n);
    runSection(c, rightState, x[1], n);
}

inline void runTwoSectionsOnPair(const float* first, const float* second, const std::array<float*, 4>& states,
                                 float* const* x, int n) noexcept
{
    runSectionOnPair(first, states[0], states[1], x, n);
    runSectionOnPair(second, states[2], states[3], x, n);
}
#endif
} // namespace peq::sections
