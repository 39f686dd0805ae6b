#pragma once

#include <JuceHeader.h>

// Second-order filter of the detector path: runs in place over every channel of a buffer, in
// double precision, direct form I, with one history per channel.
class DetectorFilter
{
public:
    DetectorFilter();

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    // Butterworth-like sections (Q 0.707) at the stored sample rate; the history is kept.
    void designHighPass (double frequency) noexcept;
    void designLowPass (double frequency) noexcept;

    // Filters the first numSamples of every channel of the buffer.
    void process (juce::AudioBuffer<float>& buffer, int numSamples);

    // Runs `first` and then `second` over the buffer; the same result as two process calls,
    // in one pass, with both channels of a stereo buffer filtered side by side.
    static void processCascade (DetectorFilter& first, DetectorFilter& second,
                                juce::AudioBuffer<float>& buffer, int numSamples);

    // The same for channels 0 and 1 given as two sample arrays (the filters hold at least two
    // channels of history from construction).
    static void processCascadePair (DetectorFilter& first, DetectorFilter& second,
                                    float* left, float* right, int numSamples) noexcept;

    double sampleRate = 44100.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    juce::Array<double> x1, x2, y1, y2;

private:
    void ensureChannels (int numChannels);
    void processChannel (float* samples, int channel, int numSamples) noexcept;
};

// Clears the history of every channel the filter holds.
void resetDetectorFilter (DetectorFilter& filter) noexcept;

// Clears the whole history when any of it is not a finite number (once per block: the filter's
// own loops stay free of checks).
void clearNonFiniteHistory (DetectorFilter& filter) noexcept;
