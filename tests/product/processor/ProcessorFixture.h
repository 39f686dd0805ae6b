// Shared helpers of the processor tests: a processor prepared at a given rate, parameter
// writes through the framework's change path, and sine blocks.
#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "product/processor/SorvaneProcessor.h"

namespace sorvane_test
{
inline void setPlain(SorvaneProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.parameters.getParameter(id);
    ASSERT_NE(parameter, nullptr) << id;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    // The framework's asynchronous update converts the value, sets the ramp target and
    // dispatches it; run it now instead of waiting for the message loop.
    p.handleAsyncUpdate();
}

inline float plainOf(SorvaneProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue(id)->load();
}

inline void fillSine(juce::AudioBuffer<float>& buffer, int channel, double& phase, double frequency, double rate, float amplitude)
{
    const double step = juce::MathConstants<double>::twoPi * frequency / rate;
    double ph = phase;
    for (int i = 0; i < buffer.getNumSamples(); ++i, ph += step)
        buffer.setSample(channel, i, amplitude * (float) std::sin(ph));
    phase = ph;
}

inline float rms(const juce::AudioBuffer<float>& b, int channel)
{
    return b.getRMSLevel(channel, 0, b.getNumSamples());
}

struct ProcessorFixture : ::testing::Test
{
    std::unique_ptr<SorvaneProcessor> processor = std::make_unique<SorvaneProcessor>();
    juce::MidiBuffer midi;

    void prepare(double rate = 48000.0, int block = 512)
    {
        processor->setRateAndBufferSizeDetails(rate, block);
        processor->prepareToPlay(rate, block);
    }

    // Runs `blocks` stereo blocks of a sine (both channels) and returns the last output.
    juce::AudioBuffer<float> runSine(int blocks, float amplitude, double frequency = 1000.0, int channels = 2, int block = 512)
    {
        juce::AudioBuffer<float> buffer(channels, block);
        double phase = 0.0;
        for (int n = 0; n < blocks; ++n)
        {
            buffer.clear();
            double ph = phase;
            for (int c = 0; c < juce::jmin(2, channels); ++c)
            {
                ph = phase;
                fillSine(buffer, c, ph, frequency, processor->getSampleRate(), amplitude);
            }
            phase = ph;
            processor->processBlock(buffer, midi);
        }
        return buffer;
    }
};
} // namespace sorvane_test
