#pragma once

#include <JuceHeader.h>

#include <atomic>

namespace sorvane_test
{

// A small stereo compressor whose behaviour the tests know exactly: a per-sample peak
// detector (instant attack, one-pole release), a hard-knee gain computer with "threshold" (dB)
// and "ratio", and a test-only "dc" offset added to the output so that a silent input still
// produces a visible output. Block-size independent, so a live run and an offline render of
// the same signal agree. It also has a stereo side-chain bus, which a host may switch off.
class TestCompressor : public juce::AudioProcessor
{
public:
    TestCompressor();

    const juce::String getName() const override { return "TestCompressor"; }
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    bool isBusesLayoutSupported(const BusesLayout&) const override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock&) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // The wrapper type this processor was built with.
    const WrapperType builtAs;

    // What the last processed block looked like (written on the audio thread).
    std::atomic<float> lastInputPeak { -1.0f };
    std::atomic<int> processCalls { 0 };
    std::atomic<int> lastBlockSize { 0 };

    static constexpr const char* stateTag = "TestCompressorState";

private:
    juce::AudioParameterFloat* threshold;
    juce::AudioParameterFloat* ratio;
    juce::AudioParameterFloat* dc;
    float releaseCoeff = 0.0f;
    float envelope[2] {};
};

} // namespace sorvane_test
