#include "engine/compressor/DetectorFilter.h"

#include "engine/compressor/BlockMaths.h"

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// One over twice the section's Q of 0.707.
constexpr double kneeFactor = 0.7072135785007072;

struct Section
{
    double beta, gamma;
};

Section sectionFor (double frequency, double sampleRate) noexcept
{
    const double theta = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const double s = kneeFactor * std::sin (theta);
    const double beta = 0.5 * (1.0 - s) / (1.0 + s);
    return { beta, (0.5 + beta) * std::cos (theta) };
}

// The feedback terms are subtracted with the older output first so that the recursion through
// y1 is only one multiply and one subtract long.
inline double step (double x, double x1, double x2, double y1, double y2,
                    double b0, double b1, double b2, double a1, double a2) noexcept
{
    return (((b0 * x + b1 * x1) + b2 * x2) - a2 * y2) - a1 * y1;
}
} // namespace

DetectorFilter::DetectorFilter()
{
    ensureChannels (2);
}

void DetectorFilter::designHighPass (double frequency) noexcept
{
    const auto s = sectionFor (frequency, sampleRate);
    const double sum = 0.5 + s.beta + s.gamma;
    b0 = b2 = sum / 2.0;
    b1 = -sum;
    a1 = -2.0 * s.gamma;
    a2 = 2.0 * s.beta;
}

void DetectorFilter::designLowPass (double frequency) noexcept
{
    const auto s = sectionFor (frequency, sampleRate);
    const double sum = 0.5 + s.beta - s.gamma;
    b0 = b2 = sum / 2.0;
    b1 = sum;
    a1 = -2.0 * s.gamma;
    a2 = 2.0 * s.beta;
}

void DetectorFilter::ensureChannels (int numChannels)
{
    // New channels start from silence; only a buffer wider than any before allocates here.
    if (x1.size() < numChannels)
    {
        x1.resize (numChannels);
        x2.resize (numChannels);
        y1.resize (numChannels);
        y2.resize (numChannels);
    }
}

void DetectorFilter::processChannel (float* samples, int channel, int numSamples) noexcept
{
    double h1 = x1.getReference (channel), h2 = x2.getReference (channel);
    double o1 = y1.getReference (channel), o2 = y2.getReference (channel);

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = samples[i];
        const double y = step (x, h1, h2, o1, o2, b0, b1, b2, a1, a2);
        h2 = h1;
        h1 = x;
        o2 = o1;
        o1 = y;
        samples[i] = (float) y;
    }

    x1.getReference (channel) = h1;
    x2.getReference (channel) = h2;
    y1.getReference (channel) = o1;
    y2.getReference (channel) = o2;
}

void DetectorFilter::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int numChannels = buffer.getNumChannels();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    ensureChannels (numChannels);
    for (int c = 0; c < numChannels; ++c)
        processChannel (buffer.getWritePointer (c), c, numSamples);
}

#if defined(__SSE2__)
namespace
{
// The history of one filter for channels 0 and 1, one channel per lane.
struct PairState
{
    __m128d b0, b1, b2, a1, a2, x1, x2, y1, y2;

    explicit PairState (DetectorFilter& f) noexcept
        : b0 (_mm_set1_pd (f.b0)), b1 (_mm_set1_pd (f.b1)), b2 (_mm_set1_pd (f.b2)),
          a1 (_mm_set1_pd (f.a1)), a2 (_mm_set1_pd (f.a2)),
          x1 (_mm_loadu_pd (f.x1.getRawDataPointer())), x2 (_mm_loadu_pd (f.x2.getRawDataPointer())),
          y1 (_mm_loadu_pd (f.y1.getRawDataPointer())), y2 (_mm_loadu_pd (f.y2.getRawDataPointer()))
    {
    }

    // The products are spelt out in this order because the order decides which of them the
    // compiler fuses into multiply-adds; the detector pipeline's step spells them the same way
    // and so rounds the same way.
    inline __m128d run (__m128d x) noexcept
    {
        const __m128d forward2 = _mm_mul_pd (b2, x2);
        const __m128d forward1 = _mm_mul_pd (b1, x1);
        const __m128d forward0 = _mm_mul_pd (b0, x);
        const __m128d ff = _mm_add_pd (_mm_add_pd (forward0, forward1), forward2);
        const __m128d back1 = _mm_mul_pd (a1, y1);
        const __m128d back2 = _mm_mul_pd (a2, y2);
        const __m128d y = _mm_sub_pd (_mm_sub_pd (ff, back2), back1);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store (DetectorFilter& f) const noexcept
    {
        _mm_storeu_pd (f.x1.getRawDataPointer(), x1);
        _mm_storeu_pd (f.x2.getRawDataPointer(), x2);
        _mm_storeu_pd (f.y1.getRawDataPointer(), y1);
        _mm_storeu_pd (f.y2.getRawDataPointer(), y2);
    }
};

inline __m128d loadPair (const float* left, const float* right, int i) noexcept
{
    return _mm_cvtps_pd (_mm_setr_ps (left[i], right[i], 0.0f, 0.0f));
}

inline __m128 roundPair (__m128d y) noexcept { return _mm_cvtpd_ps (y); }
} // namespace
#endif

SORVANE_WIDE_LOOP
void DetectorFilter::processCascadePair (DetectorFilter& first, DetectorFilter& second,
                                         float* left, float* right, int numSamples) noexcept
{
#if defined(__SSE2__)
    PairState a (first), b (second);

    for (int i = 0; i < numSamples; ++i)
    {
        // The first filter's output is rounded to float before the second one sees it,
        // exactly as when the two run one after the other over the buffer.
        const __m128d between = _mm_cvtps_pd (roundPair (a.run (loadPair (left, right, i))));
        const __m128 out = roundPair (b.run (between));
        left[i] = _mm_cvtss_f32 (out);
        right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    a.store (first);
    b.store (second);
#else
    first.processChannel (left, 0, numSamples);
    second.processChannel (left, 0, numSamples);
    first.processChannel (right, 1, numSamples);
    second.processChannel (right, 1, numSamples);
#endif
}

void DetectorFilter::processCascade (DetectorFilter& first, DetectorFilter& second,
                                     juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int numChannels = buffer.getNumChannels();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    first.ensureChannels (numChannels);
    second.ensureChannels (numChannels);
    int c = 0;

    if (numChannels >= 2)
    {
        processCascadePair (first, second, buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
        c = 2;
    }

    for (; c < numChannels; ++c)
    {
        float* samples = buffer.getWritePointer (c);
        first.processChannel (samples, c, numSamples);
        second.processChannel (samples, c, numSamples);
    }
}

void resetDetectorFilter (DetectorFilter& filter) noexcept
{
    juce::FloatVectorOperations::clear (filter.x1.getRawDataPointer(), filter.x1.size());
    juce::FloatVectorOperations::clear (filter.x2.getRawDataPointer(), filter.x2.size());
    juce::FloatVectorOperations::clear (filter.y1.getRawDataPointer(), filter.y1.size());
    juce::FloatVectorOperations::clear (filter.y2.getRawDataPointer(), filter.y2.size());
}

void clearNonFiniteHistory (DetectorFilter& filter) noexcept
{
    double total = 0.0;
    for (auto* history : { &filter.x1, &filter.x2, &filter.y1, &filter.y2 })
        for (const auto value : *history)
            total += value * 0.0;  // 0 for every finite value, NaN for NaN and infinity

    if (total != 0.0)
        resetDetectorFilter (filter);
}
