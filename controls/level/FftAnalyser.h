#pragma once

#include <JuceHeader.h>
#include <atomic>

#include "controls/level/FftImpl.h"
#include "engine/threads/WorkerStop.h"

namespace cmn
{

/** The bits of a display analyser's flag word. */
struct FftAnalyserFlags
{
    enum Flags
    {
        inputAnalyserBit  = 1,
        outputAnalyserBit = 2,
        spectrumBit       = 4,
        peakHoldBit       = 8,
        rmsLevelBit       = 16,
        peakLevelBit      = 32
    };
};

/** The display analyser's state and its thread "Oscilloscope" (see FftAnalyser, which owns
    it). It outlives the analyser when a pass does not end in time. */
template <typename FloatType>
class FftAnalyserWorker : public WorkerThread, public FftAnalyserFlags
{
public:
    /** Moving average of the last K vectors of length L: their sum (channel 0 of slots), made
        anew from the last K inputs at every push, each input already scaled by 1 / (K * L). */
    class Averager
    {
    public:
        Averager();

        /** K = numChannels - 1 slots of the given length, all cleared. Allocates. */
        void prepare (int numChannels, int length);

        /** Pushes channel 0 of the input (its first getLength() samples). */
        void push (const juce::AudioBuffer<FloatType>& in);
        /** Pushes a single value (for averagers of length 1). */
        void push (FloatType value);

        const FloatType* getAverage() const noexcept { return slots.getReadPointer (0); }
        int getLength() const noexcept               { return slots.getNumSamples(); }

        juce::AudioBuffer<FloatType> slots;
        int index = 1;
        juce::AudioBuffer<FloatType> input;
    };

    /** The flag word fixes the modes; the sample rate fixes the FFT size (16384 above
        48 kHz, else 4096). Only spectrum mode allocates the FFT buffers. */
    FftAnalyserWorker (int flags, double sampleRate);

    /** Message thread (callers keep pushBlock out while it runs). Sizes the rings for one
        second of audio, resets the level and, in spectrum mode, (re)starts the thread; a
        running thread is stopped first so the rings are never resized under it. False (and
        nothing changed) when that thread did not end in time: it is left asked to exit, and
        the analyser cannot be used again. */
    bool prepare (int blockSize, double sampleRate);

    /** Audio thread: copies the block into the level history and the spectrum ring and wakes
        the analysis thread. Never waits and never allocates; a block that does not fit is
        dropped. The level takes the first maxLevelChannels channels of the block. */
    void pushBlock (juce::AudioBuffer<FloatType>& buffer, int numChannels);

    /** Analyses every complete frame in the spectrum ring (hop N/2); returns the number of
        frames analysed (a skipped first frame does not count). Called by the thread. */
    int analysePendingFrames();

    /** Feeds one block of silence into the spectrum ring when the input has stalled for
        longer than the idle time-out, so the display decays when the audio stops. Returns
        true when silence was written. Called by the thread. */
    bool feedSilenceIfIdle();

    /** The top of the measured range as a linear level (+24 dB): a louder block or bin, and a
        block or frame holding an infinity or NaN, reads as it. */
    static constexpr float topLevel = 15.848932f;

    /** Widest block the level history measures; it is sized for this many channels. */
    static constexpr int maxLevelChannels = 8;

    int getFftSize() const noexcept     { return fftSize; }
    int getIdleTimeoutMs() const noexcept { return idleTimeoutMs.load(); }

    /** Where the idle time-out reads the time, in milliseconds: the system's high-resolution
        counter unless a test that steps the frames by hand has stopped it (then the thread
        never finds the input stalled and feeds no silence between the steps). */
    using Clock = juce::int64 (*)();
    static inline std::atomic<Clock> clock { nullptr };

    //==============================================================================
    // Reader side (the spectrum display).
    const int mode;
    std::atomic<bool> newData { false };
    /** Guards spectrum and peakSpectrum. */
    juce::CriticalSection lock;
    std::atomic<float> sampleRate { 0.0f };
    FftImpl fft;
    Averager spectrum;
    juce::AudioBuffer<FloatType> peakSpectrum;
    std::atomic<float> level { -100.0f };

private:
    void work() override;

    static juce::int64 nowMs() noexcept;
    bool writeFftFifo (const juce::AudioBuffer<FloatType>& buffer, int numChannels, bool fromAudioThread);
    void pushLevel (const juce::AudioBuffer<FloatType>& buffer, int numChannels);
    float measureLevelBlock (int numChannels) const;

    std::atomic<bool> skipNextFrame { true };
    const int fftSize;

    juce::AudioBuffer<FloatType> magnitudes;
    juce::AbstractFifo fftFifo { 9600 };
    juce::AudioBuffer<FloatType> fftRing;
    FloatType* fftRingData = nullptr;
    /** Serialises the two producers of the spectrum ring: the audio feed (which only tries it
        and drops its block when it is taken) and the analysis thread's silence feed. */
    juce::CriticalSection fftWriterLock;
    juce::AudioBuffer<FloatType> frame;
    std::unique_ptr<juce::dsp::WindowingFunction<FloatType>> window;

    juce::AbstractFifo levelFifo { 9600 };
    juce::AudioBuffer<FloatType> levelRing;
    juce::AudioBuffer<FloatType> levelBlock;
    int levelChannels = 0;   // channels of levelRing and levelBlock in use (the last block's)
    int levelBlockSize = 1024;
    Averager levelAverager;

    std::atomic<juce::int64> lastFrameTimeMs { 0 };
    std::atomic<int> idleTimeoutMs { 100 };
    juce::AudioBuffer<FloatType> silence;

    JUCE_DECLARE_NON_COPYABLE (FftAnalyserWorker)
};

/** Display analyser of the processor's input or output. Fed on the audio thread, it keeps,
    depending on its flag word, an averaged magnitude spectrum of the mono sum (computed on
    its own thread "Oscilloscope") and/or a smoothed level in dB (computed in the feed from
    blocks of 1024 samples). Going away, it waits for a running pass at most
    workerStopTimeoutMs; one that takes longer ends by itself with what it uses. */
template <typename FloatType>
class FftAnalyser : public SharedWorker<FftAnalyserWorker<FloatType>>, public FftAnalyserFlags
{
public:
    using Worker = FftAnalyserWorker<FloatType>;
    using Averager = typename Worker::Averager;

    static constexpr float topLevel = Worker::topLevel;
    static constexpr int maxLevelChannels = Worker::maxLevelChannels;

    /** The flag word fixes the modes; the sample rate fixes the FFT size (16384 above
        48 kHz, else 4096). Only spectrum mode allocates the FFT buffers. */
    FftAnalyser (int flags, double sampleRate);

    /** See FftAnalyserWorker::prepare. */
    bool prepare (int blockSize, double sampleRate)                     { return this->worker->prepare (blockSize, sampleRate); }
    /** Audio thread; see FftAnalyserWorker::pushBlock. */
    void pushBlock (juce::AudioBuffer<FloatType>& buffer, int numChannels) { this->worker->pushBlock (buffer, numChannels); }
    int analysePendingFrames()                                          { return this->worker->analysePendingFrames(); }
    bool feedSilenceIfIdle()                                            { return this->worker->feedSilenceIfIdle(); }

    int getFftSize() const noexcept       { return this->worker->getFftSize(); }
    int getIdleTimeoutMs() const noexcept { return this->worker->getIdleTimeoutMs(); }

    //==============================================================================
    // Reader side (the spectrum display).
    const int mode;
    std::atomic<bool>& newData;
    /** Guards spectrum and peakSpectrum. */
    juce::CriticalSection& lock;
    std::atomic<float>& sampleRate;
    FftImpl& fft;
    Averager& spectrum;
    juce::AudioBuffer<FloatType>& peakSpectrum;
    std::atomic<float>& level;

    JUCE_DECLARE_NON_COPYABLE (FftAnalyser)
};

} // namespace cmn
