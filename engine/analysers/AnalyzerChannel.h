#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <memory>
#include <vector>

#include "engine/analysers/CardinalQuinticBSpline.h"
#include "engine/analysers/FftImpl.h"

namespace peq
{

/** One spectrum analyser channel: the audio thread pushes blocks into its ring, an analyser
    thread turns overlapping Hann-windowed frames into a smoothed, tilted magnitude spectrum of
    400 points on the display grid (10 Hz to 21.8 kHz), and the display reads that curve. */
template <typename FloatType>
class AnalyzerChannel
{
public:
    static constexpr int numDisplayPoints = 400;
    static constexpr int numCoarsePoints = 162;
    static constexpr float emptyDb = -144.0f;   // a fresh or reset channel
    static constexpr float floorDb = -240.0f;   // a silent bin
    static constexpr float topDb = 24.0f;       // a louder bin, and one of a frame holding an infinity or NaN

    /** usePfFFT: the PfFFT back end (true) or JUCE's FFT (false). */
    explicit AnalyzerChannel (bool usePfFFT);

    /** Message thread: sizes everything for the process spec's sample rate (FFT size 2048 below
        50 kHz, 4096 below 100 kHz, else 8192), sets the decay factor to 0.95 and resets. */
    void prepareAnalyzerChannel (const juce::dsp::ProcessSpec& spec);

    /** Empties the ring and shows the empty spectrum (-144 dB); clears the new-data flag. */
    void resetAnalyzerChannel();

    /** Audio thread, with the read side of structureLock held by the caller: copies the sum of
        the first numChannels channels into the ring; a block that does not fit is dropped. */
    void pushAnalyzerChannel (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept;

    /** Audio thread: pushAnalyzerChannel under the read side of structureLock, skipped (and
        false returned) when a preparation or reset holds the lock: the audio thread never waits. */
    bool tryPushAnalyzerChannel (const juce::AudioBuffer<FloatType>& buffer, int numChannels) noexcept;

    /** Analyser thread: analyses one frame when N samples are queued (hop N/2); returns
        whether it did. */
    bool processAnalyzerChannel();

    /** Copies the 400 display values under the result lock and clears the new-data flag. */
    void readDisplayCurve (float* destination);

    int getFftSize() const noexcept       { return fftSize.load(); }
    bool isPrepared() const noexcept      { return fftSize.load() > 0; }
    int getNumReady() const noexcept;
    /** True when prepared and a whole frame is queued. */
    bool hasFrameReady() const noexcept   { const auto n = fftSize.load(); return n > 0 && getNumReady() >= n; }
    float getSampleRate() const noexcept  { return sampleRate.load(); }
    float getBinWidth() const noexcept     { return binWidth.load(); }

    std::atomic<float> decayFactor { 0.95f };
    std::atomic<float> tilt { 0.0f };       // dB per octave around 1 kHz
    std::atomic<bool> newData { false };

    /** Write side: preparation and reset; read side: push and frame step. */
    juce::ReadWriteLock structureLock;
    /** Guards spectrum, the curves and the new-data flag between the frame step and readers. */
    juce::CriticalSection resultLock;

    std::vector<float> spectrum;        // N/2 + 2 values in dB: index j >= 1 holds bin j - 1
    std::vector<float> frequencyAxis;   // N/2 + 2 values in Hz: (j - 0.5) * bin width
    std::vector<float> coarseCurve;     // 162 values in dB
    std::vector<float> displayCurve;    // 400 values in dB

private:
    void computeCurves();

    const bool usePfFFT;
    std::atomic<int> fftSize { 0 };
    std::atomic<float> sampleRate { 0.0f };
    std::atomic<float> binWidth { 0.0f };

    std::atomic<int> ringSize { 1 };
    std::atomic<int> readIndex { 0 }, writeIndex { 0 };
    juce::AudioBuffer<FloatType> ring;
    FloatType* ringData = nullptr;
    std::atomic<bool> ringClear { true };

    std::unique_ptr<juce::dsp::WindowingFunction<FloatType>> window;
    juce::AudioBuffer<FloatType> work;
    std::unique_ptr<FftImpl> pfImpl;
    std::unique_ptr<juce::dsp::FFT> juceFft;
    std::vector<float> magnitudes;

    std::vector<float> slopes, secants;
    CardinalQuinticBSpline spline;

    JUCE_DECLARE_NON_COPYABLE (AnalyzerChannel)
};

/** Resets one channel (see AnalyzerChannel::resetAnalyzerChannel). */
template <typename FloatType>
void resetAnalyzerChannel (AnalyzerChannel<FloatType>& channel)
{
    channel.resetAnalyzerChannel();
}

} // namespace peq
