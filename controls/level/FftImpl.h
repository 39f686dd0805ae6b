#pragma once

#include <memory>
#include <vector>

namespace cmn
{

/** Holder of a real FFT back end with the work vectors its users transform into. */
class FftImpl
{
public:
    /** A real FFT back end of power-of-two size n. forward() gives the ordinary unscaled DFT
        X[k] = sum x[j] e^(-2 pi i jk / n) for k = 0 .. n/2 split into re and im (im[0] and
        im[n/2] are 0); inverse() takes the same layout back to n samples. */
    class FFTCalc
    {
    public:
        virtual ~FFTCalc() = default;
        /** Prepares the tables and buffers for size n; nothing when n is the current size.
            Allocates: never call it on the audio thread. */
        virtual void init (int n) = 0;
        virtual void forward (const float* input, float* re, float* im) = 0;
        /** With normalise the exact inverse; without it the result is scaled by n. */
        virtual void inverse (const float* re, const float* im, float* output, bool normalise) = 0;
    };

    virtual ~FftImpl() = default;

    std::unique_ptr<FFTCalc> calc;
    int size = 0;
    int numBins = 0;
    std::vector<float> re, im;
};

} // namespace cmn
