#pragma once

#include "engine/analysers/FftImpl.h"

namespace peq
{

/** Real FFT back end on single-precision FFTW plans made in init() (never on the audio thread)
    over 64-byte-aligned buffers (input copy, output, work), all zeroed when allocated. The
    equaliser analysers and the display analysers both transform through it. */
class FftwRealFft : public FftImpl::FFTCalc
{
public:
    FftwRealFft() = default;
    ~FftwRealFft() override;

    void init (int n) override;
    void forward (const float* input, float* re, float* im) override;
    void inverse (const float* re, const float* im, float* output, bool normalise) override;

    int getSize() const noexcept { return size; }

private:
    void release();

    int size = 0;
    float* inputBuffer = nullptr;     // size real samples
    float* outputBuffer = nullptr;    // size / 2 + 1 interleaved complex values
    float* workBuffer = nullptr;      // size real samples (inverse result)
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;

    FftwRealFft (const FftwRealFft&) = delete;
    FftwRealFft& operator= (const FftwRealFft&) = delete;
};

} // namespace peq
