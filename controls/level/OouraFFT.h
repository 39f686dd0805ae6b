#pragma once

#include "controls/level/FftImpl.h"

namespace cmn
{

/** Real FFT back end of the display analysers, computed with single-precision FFTW plans that
    are made in init() (never on the audio thread) over SIMD-aligned buffers. */
class OouraFFT : public FftImpl::FFTCalc
{
public:
    OouraFFT() = default;
    ~OouraFFT() override;

    void init (int n) override;
    void forward (const float* input, float* re, float* im) override;
    void inverse (const float* re, const float* im, float* output, bool normalise) override;

    int getSize() const noexcept { return n; }

private:
    void release();

    int n = 0;
    float* timeBuffer = nullptr;   // n real samples
    float* freqBuffer = nullptr;   // n/2 + 1 interleaved complex values
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;

    OouraFFT (const OouraFFT&) = delete;
    OouraFFT& operator= (const OouraFFT&) = delete;
};

} // namespace cmn
