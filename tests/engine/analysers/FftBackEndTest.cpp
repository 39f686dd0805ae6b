/*
 * Checks the PfFFT back end inside FftImpl at sizes 16 and 256. The forward real transform of a
 * signal is compared bin by bin with a direct DFT computed in double precision, including the
 * Nyquist bin in slot n/2. The same spectrum is then run through the inverse with and without
 * scaling. init must run first, since it sets numBins and the re and im arrays that forward fills.
 */
#include <gtest/gtest.h>
#include <JuceHeader.h>

#include "engine/analysers/PfFFT.h"

TEST (PfFFT, ForwardMatchesADirectDftWithTheNyquistTermInItsOwnSlot)
{
    for (const int n : { 16, 256 })
    {
        peq::FftImpl fft (std::make_unique<peq::PfFFT>());
        fft.init (n);
        ASSERT_EQ (fft.numBins, n / 2 + 1);

        juce::Random rng (n);
        std::vector<float> x ((size_t) n), back ((size_t) n);
        // The alternating ±0.75 term adds about 0.75·n to bin n/2, for example 192 at n = 256,
        // while the uniform noise in [-0.5, 0.5) spreads over all bins.
        for (int j = 0; j < n; ++j)   // noise plus a strong Nyquist component
            x[(size_t) j] = rng.nextFloat() - 0.5f + ((j & 1) != 0 ? -0.75f : 0.75f);

        fft.calc->forward (x.data(), fft.re.data(), fft.im.data());

        for (int k = 0; k <= n / 2; ++k)
        {
            double r = 0, i = 0;
            for (int j = 0; j < n; ++j)
            {
                r += x[(size_t) j] * std::cos (juce::MathConstants<double>::twoPi * j * k / n);
                i -= x[(size_t) j] * std::sin (juce::MathConstants<double>::twoPi * j * k / n);
            }
            EXPECT_NEAR (fft.re[(size_t) k], r, 1.0e-3) << n << " bin " << k;
            EXPECT_NEAR (fft.im[(size_t) k], i, 1.0e-3) << n << " bin " << k;
        }
        EXPECT_EQ (fft.im[0], 0.0f);
        EXPECT_EQ (fft.im[(size_t) n / 2], 0.0f);
        // The Nyquist value is about 0.75·n plus noise, for example 12 at n = 16. The 0.5·n bound
        // of 8 proves the term landed in slot n/2 and not in another bin.
        EXPECT_GT (std::abs (fft.re[(size_t) n / 2]), 0.5f * n);

        // With true, the inverse divides by n, so the round trip gives back x to within 1e-5.
        fft.calc->inverse (fft.re.data(), fft.im.data(), back.data(), true);
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR (back[(size_t) j], x[(size_t) j], 1.0e-5f);

        // With false, no 1/n factor is applied, so each sample comes back n times larger. At n =
        // 256, back[5] is about 256·x[5].
        fft.calc->inverse (fft.re.data(), fft.im.data(), back.data(), false);
        EXPECT_NEAR (back[5], x[5] * n, 1.0e-3f * n);
    }
}
