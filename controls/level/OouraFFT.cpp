/*
 * Wraps a pair of single-precision FFTW plans, one real-to-complex and one complex-to-real, that
 * share two FFTW-allocated buffers of size n. init() must run before forward() or inverse(),
 * because the plans are bound to those buffers. forward() and inverse() copy data in, execute the
 * plan, and copy the result out, converting between split re/im arrays and FFTW's interleaved
 * bins. release() frees everything and sets n to 0, which turns both transforms into no-ops until
 * the next successful init().
 */
#include "controls/level/OouraFFT.h"

#include <cstring>
#include <mutex>
#include <fftw3.h>

namespace cmn
{

namespace
{
    // FFTW's planner keeps global state: make it safe to plan from more than one thread.
    void makePlannerThreadSafe()
    {
        // call_once makes the switch happen once per process, before the first plan is made by any
        // instance.
        static std::once_flag once;
        std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
    }

    // fftwf_complex is float[2], so the frequency buffer is read and written as interleaved re, im
    // floats.
    fftwf_complex* asComplex (float* p) noexcept { return reinterpret_cast<fftwf_complex*> (p); }
}

OouraFFT::~OouraFFT()
{
    release();
}

void OouraFFT::release()
{
    if (forwardPlan != nullptr)  fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
    if (inversePlan != nullptr)  fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
    if (timeBuffer != nullptr)   fftwf_free (timeBuffer);
    if (freqBuffer != nullptr)   fftwf_free (freqBuffer);

    // Clearing the pointers and n makes a second release(), such as the one in the destructor, do
    // nothing.
    forwardPlan = inversePlan = nullptr;
    timeBuffer = freqBuffer = nullptr;
    n = 0;
}

void OouraFFT::init (int newSize)
{
    // Asking for the current size keeps the plans; while released (n == 0), init(0) also returns
    // here.
    if (newSize == n)
        return;

    release();

    // Sizes below 2 leave the object released with n at 0.
    if (newSize < 2)
        return;

    makePlannerThreadSafe();

    timeBuffer = fftwf_alloc_real ((size_t) newSize);
    // A real transform of n points has n/2 + 1 complex bins; for example, n = 8 gives 5 bins, or
    // 10 floats.
    freqBuffer = reinterpret_cast<float*> (fftwf_alloc_complex ((size_t) newSize / 2 + 1));
    std::memset (timeBuffer, 0, sizeof (float) * (size_t) newSize);
    std::memset (freqBuffer, 0, sizeof (fftwf_complex) * ((size_t) newSize / 2 + 1));

    forwardPlan = fftwf_plan_dft_r2c_1d (newSize, timeBuffer, asComplex (freqBuffer), FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (newSize, asComplex (freqBuffer), timeBuffer, FFTW_ESTIMATE);
    n = newSize;
}

void OouraFFT::forward (const float* input, float* re, float* im)
{
    if (n == 0)
        return;

    std::memcpy (timeBuffer, input, sizeof (float) * (size_t) n);
    fftwf_execute (static_cast<fftwf_plan> (forwardPlan));

    // For n = 8, half is 4, so bins 0 to 4 are copied out, and the DC and Nyquist imaginary parts
    // are forced to 0.
    const auto half = n / 2;
    for (int k = 0; k <= half; ++k)
    {
        re[k] = freqBuffer[2 * k];
        im[k] = freqBuffer[2 * k + 1];
    }
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void OouraFFT::inverse (const float* re, const float* im, float* output, bool normalise)
{
    if (n == 0)
        return;

    const auto half = n / 2;
    for (int k = 0; k < half; ++k)
    {
        freqBuffer[2 * k] = re[k];
        freqBuffer[2 * k + 1] = im[k];
    }
    // This overwrites im[0] with 0, and the Nyquist bin takes only re[half], so the imaginary
    // parts of both edge bins are dropped.
    freqBuffer[1] = 0.0f;
    freqBuffer[2 * half] = re[half];
    freqBuffer[2 * half + 1] = 0.0f;

    // The complex-to-real plan overwrites its input, which is rebuilt on every call.
    fftwf_execute (static_cast<fftwf_plan> (inversePlan));

    // FFTW's inverse is unscaled: forward then inverse multiplies by n. For n = 8, normalise
    // scales by 0.125.
    const auto scale = normalise ? 1.0f / (float) n : 1.0f;
    for (int i = 0; i < n; ++i)
        output[i] = timeBuffer[i] * scale;
}

} // namespace cmn
