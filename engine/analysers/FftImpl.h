#pragma once

#include <memory>
#include <vector>

namespace peq
{

/** Holder of a real FFT back end and the split real/imaginary arrays it transforms into. */
class FftImpl
{
public:
    /** Real FFT back end of power-of-two size N. forward() gives the unscaled DFT
        X[k] = sum x[j] e^(-2 pi i jk / N) for k = 0 .. N/2: re[k], im[k], with the Nyquist term
        real in re[N/2] and im[0] = im[N/2] = 0. inverse() takes that layout back to N samples,
        scaled by 1/N when asked to normalise (the exact inverse), by N otherwise. */
    class FFTCalc
    {
    public:
        virtual ~FFTCalc() = default;
        /** Sets the back end up for size n (allocates; never on the audio thread). */
        virtual void init (int n) = 0;
        virtual void forward (const float* input, float* re, float* im) = 0;
        virtual void inverse (const float* re, const float* im, float* output, bool normalise) = 0;
    };

    explicit FftImpl (std::unique_ptr<FFTCalc> backEnd) : calc (std::move (backEnd)) {}
    virtual ~FftImpl() = default;

    /** Prepares the back end for size n and sizes re and im to n. */
    void init (int n)
    {
        calc->init (n);
        size = n;
        numBins = n / 2 + 1;
        re.assign ((size_t) n, 0.0f);
        im.assign ((size_t) n, 0.0f);
    }

    std::unique_ptr<FFTCalc> calc;
    int size = 0;
    int numBins = 0;
    std::vector<float> re, im;
};

} // namespace peq
