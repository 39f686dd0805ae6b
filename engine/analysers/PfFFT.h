#pragma once

#include <cstdint>

#include "engine/analysers/FftImpl.h"

namespace peq
{

/** Real FFT back end on single-precision FFTW plans made in init() over 64-byte-aligned
    buffers (input copy, output, work), all zeroed when allocated. */
class PfFFT : public FftImpl::FFTCalc
{
public:
    PfFFT() = default;
    ~PfFFT() override;

    void init (int n) override;
    void forward (const float* input, float* re, float* im) override;
    void inverse (const float* re, const float* im, float* output, bool normalise) override;

    int getSize() const noexcept { return size; }

private:
    void release();

    std::uint8_t transformType = 0;   // 0: real transform
    int size = 0;
    float* inputBuffer = nullptr;     // size real samples
    float* outputBuffer = nullptr;    // size / 2 + 1 interleaved complex values
    float* workBuffer = nullptr;      // size real samples (inverse result)
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;

    PfFFT (const PfFFT&) = delete;
    PfFFT& operator= (const PfFFT&) = delete;
};

} // namespace peq
