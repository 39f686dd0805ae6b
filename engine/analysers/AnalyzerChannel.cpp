/*
 * Implements one analyser channel. The audio thread writes the sum of each block's channels into a
 * ring one second long. The analyser thread cuts half-overlapping N-sample frames from the ring,
 * windows and transforms them, and folds each bin's level in dB into a spectrum that jumps up at
 * once and decays down; computeCurves turns that spectrum into the display curve. The write side
 * of structureLock covers preparation and reset, and its read side covers push and the frame step.
 * resultLock guards the spectrum, the curves and newData between the frame step and
 * readDisplayCurve. Until prepareAnalyzerChannel has run with a usable rate, fftSize is 0, so
 * pushes are ignored and no frame is analysed.
 */
#include "engine/analysers/AnalyzerChannel.h"

#include "engine/analysers/CubicHermiteInterpolator.h"
#include "engine/analysers/DisplayFrequencyGrid.h"
#include "engine/analysers/PfFFT.h"

namespace peq
{

template <typename FloatType>
AnalyzerChannel<FloatType>::AnalyzerChannel (bool pf)
    : spectrum (2, emptyDb),
      frequencyAxis (2, 0.0f),
      coarseCurve ((size_t) numCoarsePoints, emptyDb),
      displayCurve ((size_t) numDisplayPoints, emptyDb),
      usePfFFT (pf)
{
    // A one-sample ring keeps ringData valid before the first preparation.
    ring.setSize (1, 1);
    ring.clear();
    ringData = ring.getWritePointer (0);

    // The lock's reader list gives back its initial storage on the first release; do that
    // here so the audio thread's read locks never touch the heap.
    structureLock.enterRead();
    structureLock.exitRead();
}

template <typename FloatType>
int AnalyzerChannel<FloatType>::getNumReady() const noexcept
{
    // A negative difference means the writer has wrapped: with a 48000-sample ring, write 100 and
    // read 47900 give 200 queued samples.
    const auto used = writeIndex.load() - readIndex.load();
    return used >= 0 ? used : used + ringSize.load();
}

template <typename FloatType>
void AnalyzerChannel<FloatType>::prepareAnalyzerChannel (const juce::dsp::ProcessSpec& spec)
{
    const juce::ScopedWriteLock wl (structureLock);

    const auto rate = spec.sampleRate;
    const auto rateIsUsable = std::isfinite (rate) && rate >= 1.0;
    sampleRate = (float) rate;

    // The ring holds one second of audio, for example 48000 samples at 48 kHz. An unusable rate
    // gives a single-sample ring.
    const auto newRingSize = rateIsUsable ? juce::roundToInt (rate) : 1;
    readIndex = 0;
    writeIndex = 0;
    // The ring is reallocated only when its size changes. ringClear records that the new ring is
    // already zero, so the reset below can skip clearing it.
    if (newRingSize != ring.getNumSamples())
    {
        ring.setSize (1, newRingSize);
        ring.clear();
        ringData = ring.getWritePointer (0);
        ringClear = true;
    }
    ringSize = newRingSize;

    if (! rateIsUsable)
    {
        // Without a sample rate there is no frequency axis: the channel stays unusable.
        fftSize = 0;
        binWidth = 0.0f;
    }
    else
    {
        // At 48 kHz the order is 11, so N is 2048 and the bin width about 23.4 Hz. 96 kHz gives
        // 4096 and 192 kHz gives 8192.
        const auto order = rate >= 100000.0 ? 13 : (rate >= 50000.0 ? 12 : 11);
        int n;

        if (usePfFFT)
        {
            pfImpl = std::make_unique<FftImpl> (std::make_unique<PfFFT>());
            pfImpl->init (1 << order);
            n = pfImpl->size;
        }
        else
        {
            juceFft = std::make_unique<juce::dsp::FFT> (order);
            n = juceFft->getSize();
        }

        window = std::make_unique<juce::dsp::WindowingFunction<FloatType>> (
            (size_t) n, juce::dsp::WindowingFunction<FloatType>::hann, true);
        // The work buffer is 2N long because JUCE's frequency-only transform needs twice the FFT
        // size in its array.
        work.setSize (1, 2 * n);
        work.clear();
        magnitudes.assign ((size_t) n / 2 + 1, 0.0f);
        slopes.assign ((size_t) n / 2 + 2, 0.0f);
        secants.reserve ((size_t) n / 2 + 3);

        const auto width = (float) (rate / n);
        binWidth = width;
        decayFactor = 0.95f;

        const juce::ScopedLock rl (resultLock);
        spectrum.assign ((size_t) n / 2 + 2, emptyDb);
        frequencyAxis.resize ((size_t) n / 2 + 2);
        for (size_t j = 0; j < frequencyAxis.size(); ++j)
            frequencyAxis[j] = ((float) j - 0.5f) * width;

        std::fill (displayCurve.begin(), displayCurve.end(), emptyDb);
        // Set last, so a non-zero fftSize is seen only once every buffer has been sized.
        fftSize = n;
    }

    // The reset re-enters the write side of structureLock, which this thread already holds, and
    // refills the spectrum with -144 dB.
    resetAnalyzerChannel();
}

template <typename FloatType>
void AnalyzerChannel<FloatType>::resetAnalyzerChannel()
{
    const juce::ScopedWriteLock wl (structureLock);

    readIndex = 0;
    writeIndex = 0;

    // When nothing has been pushed since the last clear, clearing a one-second ring again is
    // skipped.
    if (! ringClear.load())
    {
        juce::FloatVectorOperations::clear (ringData, ring.getNumSamples());
        ringClear = true;
    }

    const juce::ScopedLock rl (resultLock);
    std::fill (spectrum.begin(), spectrum.end(), emptyDb);
    std::fill (displayCurve.begin(), displayCurve.end(), emptyDb);
    newData = false;
}

template <typename FloatType>
void AnalyzerChannel<FloatType>::pushAnalyzerChannel (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept
{
    if (fftSize.load() == 0)
        return;

    const auto n = buffer.getNumSamples();
    const auto channels = juce::jmin (numChannels, buffer.getNumChannels());
    const auto size = ringSize.load();

    // One slot always stays empty, so a full ring cannot look empty. A 48000-sample ring holds at
    // most 47999 queued samples, so a 512-sample block is dropped once more than 47487 are queued.
    if (n <= 0 || channels < 1 || n > size - 1 - getNumReady())
        return;

    const auto w = writeIndex.load();
    // A block that crosses the end is split: with size 48000, w at 47800 and n at 512, 200 samples
    // go at the end and 312 at the start.
    const auto size1 = juce::jmin (n, size - w);
    const auto size2 = n - size1;

    // A cleared buffer's data need not actually be zero, so zeros are written instead of copying
    // it.
    if (buffer.hasBeenCleared())
    {
        juce::FloatVectorOperations::clear (ringData + w, size1);
        if (size2 > 0) juce::FloatVectorOperations::clear (ringData, size2);
    }
    else
    {
        // The ring holds the sum of the channels, not their mean.
        const auto* first = buffer.getReadPointer (0);
        juce::FloatVectorOperations::copy (ringData + w, first, size1);
        if (size2 > 0) juce::FloatVectorOperations::copy (ringData, first + size1, size2);

        for (int c = 1; c < channels; ++c)
        {
            const auto* src = buffer.getReadPointer (c);
            juce::FloatVectorOperations::add (ringData + w, src, size1);
            if (size2 > 0) juce::FloatVectorOperations::add (ringData, src + size1, size2);
        }
    }

    ringClear = false;
    // The write index moves only after the samples are in place, so the reader never sees
    // unwritten slots.
    writeIndex = (w + n) % size;
}

template <typename FloatType>
bool AnalyzerChannel<FloatType>::tryPushAnalyzerChannel (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept
{
    // tryEnterRead fails while a writer holds the lock, so the block is dropped rather than the
    // audio thread waiting.
    if (! structureLock.tryEnterRead())
        return false;

    pushAnalyzerChannel (buffer, numChannels);
    structureLock.exitRead();
    return true;
}

template <typename FloatType>
bool AnalyzerChannel<FloatType>::processAnalyzerChannel()
{
    // This check runs without the lock, so an idle analyser thread does not take it.
    if (! hasFrameReady())
        return false;

    // Waits in steps of up to 100 ms while a preparation or reset holds the write side.
    const juce::ScopedReadLock rl (structureLock);

    const auto n = fftSize.load();
    if (n == 0 || getNumReady() < n)
        return false;   // prepared or reset in the meantime

    const auto size = ringSize.load();
    const auto r = readIndex.load();
    const auto size1 = juce::jmin (n, size - r);
    const auto size2 = n - size1;
    auto* frame = work.getWritePointer (0);

    juce::FloatVectorOperations::copy (frame, ringData + r, size1);
    if (size2 > 0)
        juce::FloatVectorOperations::copy (frame + size1, ringData, size2);
    // Advancing by only N/2 leaves the frame's second half queued as the start of the next frame,
    // so each sample is analysed twice.
    readIndex = (r + n / 2) % size;   // frames overlap by half

    window->multiplyWithWindowingTable (frame, (size_t) n);

    if (usePfFFT)
    {
        auto& fft = *pfImpl;
        fft.calc->forward (frame, fft.re.data(), fft.im.data());
        for (int k = 0; k <= n / 2; ++k)
            magnitudes[(size_t) k] = std::sqrt (fft.re[(size_t) k] * fft.re[(size_t) k] + fft.im[(size_t) k] * fft.im[(size_t) k]);
    }
    else
    {
        juceFft->performFrequencyOnlyForwardTransform (frame);
        for (int k = 0; k <= n / 2; ++k)
            magnitudes[(size_t) k] = frame[k];
    }

    const juce::ScopedLock resultGuard (resultLock);

    // A frame holding an infinity or NaN gives bins that are not finite numbers: they read as
    // an over and decay from it, rather than staying in the smoothed spectrum for good. A bin
    // above the top reads as the top too: the spectrum would decay from its whole height.
    const auto d = decayFactor.load();
    // Bins 0 to N/2 - 1 are used; the Nyquist bin computed above is left out.
    for (int k = 0; k < n / 2; ++k)
    {
        const auto v = 2.0f * magnitudes[(size_t) k] / (float) n;
        // A NaN fails the comparison with max, and an infinity exceeds max, so both read as topDb.
        const auto level = ! (v <= std::numeric_limits<float>::max()) ? topDb
                         : v > 0.0f ? juce::jlimit (floorDb, topDb, 20.0f * std::log10 (v)) : floorDb;
        auto& s = spectrum[(size_t) k + 1];
        // With d at 0.95, a bin at -20 dB whose new level is -60 dB falls to -22 dB; a louder
        // level replaces the stored value at once.
        s = level >= s ? level : s * d + (1.0f - d) * level;
    }

    // Flat guard points beyond both ends keep the curve level at 10 Hz and at the top.
    spectrum.front() = spectrum[1];
    spectrum.back() = spectrum[spectrum.size() - 2];

    computeCurves();
    newData = true;
    return true;
}

template <typename FloatType>
void AnalyzerChannel<FloatType>::computeCurves()
{
    const auto numPoints = (int) spectrum.size();
    const auto* x = frequencyAxis.data();
    const auto* y = spectrum.data();

    modifiedAkimaSlopes (x, y, numPoints, slopes.data(), secants);

    auto interpolate = [&] (float f)
    {
        return cubic_hermite_interpolator<std::vector<float>>::hermiteAt (x, y, slopes.data(), numPoints, f);
    };

    // The coarse curve samples the spectrum at 10 Hz, at every fifth display-grid frequency (160
    // points), and at 22 kHz.
    coarseCurve[0] = interpolate (10.0f);
    for (int k = 0; k < numCoarsePoints - 2; ++k)
        coarseCurve[(size_t) k + 1] = interpolate ((float) DisplayFrequencyGrid::frequency (5 * k));
    coarseCurve[(size_t) numCoarsePoints - 1] = interpolate (22000.0f);

    // The knots lie at -5, 0, 5 and so on, so coarse point k + 1 sits at grid index 5k and the 10
    // Hz point sits one step below grid index 0.
    spline.fit (coarseCurve.data(), numCoarsePoints, -5.0, 5.0);

    const auto t = tilt.load();
    for (int i = 0; i < numDisplayPoints; ++i)
    {
        const auto f = DisplayFrequencyGrid::frequency (2 * i);
        // Display point i is the spline at grid index 2i, plus the tilt times the octaves from 1
        // kHz: with a 3 dB tilt, 4 kHz gains 6 dB and 250 Hz loses 6 dB.
        displayCurve[(size_t) i] = (float) (spline (2.0 * i) + t * std::log2 (f / 1000.0));
    }
}

template <typename FloatType>
void AnalyzerChannel<FloatType>::readDisplayCurve (float* destination)
{
    const juce::ScopedLock rl (resultLock);
    std::copy (displayCurve.begin(), displayCurve.end(), destination);
    // The copy and the flag clear share resultLock with the frame step, so a curve finished after
    // this copy sets the flag again.
    newData = false;
}

// Only the float instantiation is compiled, and it is the one the header's users link against.
template class AnalyzerChannel<float>;

} // namespace peq
