/*
 * Runs FFTW single-precision real-to-complex and complex-to-real plans of one size and copies
 * between the caller's split re/im arrays and FFTW's interleaved buffer. forward and inverse do
 * nothing while size is 0, which holds before init, after release, and after init with fewer than
 * two samples.
 */
#include "engine/analysers/FftwRealFft.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <fftw3.h>

namespace peq
{

namespace
{
    // FFTW's planner keeps global state: make it safe to plan from more than one thread.
    void makePlannerThreadSafe()
    {
        static std::once_flag once;
        std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
    }

    float* allocateAligned (size_t numFloats)
    {
        // aligned_alloc needs a size that is a multiple of the alignment, so the byte count rounds
        // up: 1025 floats (4100 bytes) become 4160.
        const auto bytes = ((numFloats * sizeof (float) + 63) / 64) * 64;
        auto* p = static_cast<float*> (std::aligned_alloc (64, bytes));
        std::memset (p, 0, bytes);
        return p;
    }

    fftwf_complex* asComplex (float* p) noexcept { return reinterpret_cast<fftwf_complex*> (p); }
}

FftwRealFft::~FftwRealFft()
{
    release();
}

void FftwRealFft::release()
{
    if (forwardPlan != nullptr) fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
    if (inversePlan != nullptr) fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
    std::free (inputBuffer);
    std::free (outputBuffer);
    std::free (workBuffer);

    forwardPlan = inversePlan = nullptr;
    inputBuffer = outputBuffer = workBuffer = nullptr;
    size = 0;
}

void FftwRealFft::init (int n)
{
    // The same size keeps the existing plans and buffers, so preparing again does not allocate.
    if (n == size)
        return;

    release();

    if (n < 2)
        return;

    makePlannerThreadSafe();

    inputBuffer = allocateAligned ((size_t) n);
    // n + 2 floats hold the n / 2 + 1 interleaved complex values.
    outputBuffer = allocateAligned ((size_t) n + 2);
    workBuffer = allocateAligned ((size_t) n);

    forwardPlan = fftwf_plan_dft_r2c_1d (n, inputBuffer, asComplex (outputBuffer), FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (n, asComplex (outputBuffer), workBuffer, FFTW_ESTIMATE);
    size = n;
}

void FftwRealFft::forward (const float* input, float* re, float* im)
{
    if (size == 0)
        return;

    std::memcpy (inputBuffer, input, sizeof (float) * (size_t) size);
    fftwf_execute (static_cast<fftwf_plan> (forwardPlan));

    const auto half = size / 2;
    for (int k = 0; k <= half; ++k)
    {
        re[k] = outputBuffer[2 * k];
        im[k] = outputBuffer[2 * k + 1];
    }
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void FftwRealFft::inverse (const float* re, const float* im, float* output, bool normalise)
{
    if (size == 0)
        return;

    const auto half = size / 2;
    for (int k = 0; k < half; ++k)
    {
        outputBuffer[2 * k] = re[k];
        outputBuffer[2 * k + 1] = im[k];
    }
    // Whatever the caller left in im[0] and im[half] is ignored, so DC and Nyquist stay purely
    // real.
    outputBuffer[1] = 0.0f;
    outputBuffer[2 * half] = re[half];
    outputBuffer[2 * half + 1] = 0.0f;

    // The complex-to-real plan overwrites its input, which is rebuilt on every call.
    fftwf_execute (static_cast<fftwf_plan> (inversePlan));

    // FFTW's inverse is unnormalised, so a forward then inverse pass scales by size; normalise
    // divides that back out.
    const auto scale = normalise ? 1.0f / (float) size : 1.0f;
    for (int i = 0; i < size; ++i)
        output[i] = workBuffer[i] * scale;
}

} // namespace peq
