// Pins the processor's sound: a short render of the benchmark's programme (two detuned tones
// with a slow level swing, 48 kHz, 512-sample blocks) under a few settings must match the
// reference taken from an earlier build within 1e-6. Work on the block path that changes the
// output, even slightly, fails here.
//
// To take a new reference after an intended change of sound, run this test with
// SORVANE_RENDER_REFERENCE_OUT set to the path of RenderedOutputReference.h.
#include "tests/product/processor/ProcessorFixture.h"
#include "tests/product/processor/RenderedOutputReference.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

using namespace sorvane_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 24;
constexpr int stride = 61; // samples kept per channel: every 61st, which walks across block edges

// The programme of the processor benchmark.
float programmeSample(int channel, int i)
{
    const double t = i / rate;
    const float swing = 0.3f + 0.25f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 2.0 * t);
    const double f = channel == 0 ? 110.0 : 165.0;
    return swing * (float) std::sin(2.0 * juce::MathConstants<double>::pi * f * t);
}

struct Setting
{
    const char* name;
    std::function<void(SorvaneProcessor&)> beforePreparation;
    std::function<void(SorvaneProcessor&, int block)> beforeBlock;
};

// Renders `blocks` blocks through a processor with the main and side-chain buses (four
// channels, as a host hands them) and keeps every stride-th output sample of both channels.
std::vector<float> render(const Setting& setting)
{
    SorvaneProcessor processor;
    if (setting.beforePreparation)
        setting.beforePreparation(processor);
    processor.handleAsyncUpdate();
    processor.setRateAndBufferSizeDetails(rate, blockSize);
    processor.prepareToPlay(rate, blockSize);

    const int channels = juce::jmax(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> kept;

    for (int b = 0; b < blocks; ++b)
    {
        if (setting.beforeBlock)
            setting.beforeBlock(processor, b);
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(c, i, programmeSample(c, b * blockSize + i));

        processor.processBlock(buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                if ((b * blockSize + i) % stride == 0)
                    kept.push_back(buffer.getSample(c, i));
    }

    processor.releaseResources();
    return kept;
}

const std::vector<Setting>& settings()
{
    static const std::vector<Setting> all {
        { "defaults", {}, {} },
        { "bandsPowered",
          [](SorvaneProcessor& p)
          {
              for (const char* id : { "SC_Lo_powered", "SC_Mid_powered", "SC_Hi_powered" })
                  setPlain(p, id, 1.0f);
          },
          {} },
        // Mid to side with a partial link and automatic make-up; mix, output level and bypass
        // move while the programme runs, so their ramps and the bypass crossfade are rendered.
        { "midToSideRamps",
          [](SorvaneProcessor& p)
          {
              setPlain(p, "sc_processing", 3.0f);
              setPlain(p, "sc_ch_link", 30.0f);
              setPlain(p, "auto_makeup", 1.0f);
              setPlain(p, "threshold", -30.0f);
          },
          [](SorvaneProcessor& p, int block)
          {
              if (block == 3)
                  setPlain(p, "dry_wet", 60.0f);
              if (block == 5)
                  setPlain(p, "out_level", 0.6f);
              if (block == 8)
                  setPlain(p, "bypass", 1.0f);
              if (block == 16)
                  setPlain(p, "bypass", 0.0f);
          } },
        // The easy engine with its vocal detector filters and limiter.
        { "easyVocal",
          [](SorvaneProcessor& p)
          {
              setPlain(p, "easy_power", 1.0f);
              setPlain(p, "easy_vocal", 1.0f);
              setPlain(p, "easy_sens", 70.0f);
          },
          {} },
    };
    return all;
}

void writeReference(const juce::File& file, const std::map<std::string, std::vector<float>>& renders)
{
    juce::String text;
    text << "// Reference renders of RenderedOutputTest: output samples of channels 0 and 1 at a stride of " << stride << ",\n"
         << "// in render order. Written by the test itself; see RenderedOutputTest.cpp.\n"
         << "#pragma once\n\n#include <map>\n#include <string>\n#include <vector>\n\n"
         << "namespace sorvane_test\n{\n"
         << "inline const std::map<std::string, std::vector<float>>& renderedOutputReference()\n{\n"
         << "    static const std::map<std::string, std::vector<float>> reference {\n";
    for (const auto& [name, values] : renders)
    {
        text << "        { \"" << name << "\", {\n";
        for (size_t i = 0; i < values.size(); ++i)
        {
            text << (i % 6 == 0 ? "            " : " ") << juce::String::formatted("%.9ef", (double) values[i]) << ",";
            if (i % 6 == 5 || i + 1 == values.size())
                text << "\n";
        }
        text << "        } },\n";
    }
    text << "    };\n    return reference;\n}\n} // namespace sorvane_test\n";
    ASSERT_TRUE(file.replaceWithText(text, false, false, "\n")) << file.getFullPathName();
}
} // namespace

TEST(RenderedOutput, MatchesReferenceWithinOneMillionth)
{
    std::map<std::string, std::vector<float>> renders;
    for (const auto& setting : settings())
        renders[setting.name] = render(setting);

    if (const char* out = std::getenv("SORVANE_RENDER_REFERENCE_OUT"); out != nullptr && *out != 0)
    {
        writeReference(juce::File(out), renders);
        GTEST_SKIP() << "reference written to " << out;
    }

    const auto& reference = renderedOutputReference();
    ASSERT_EQ(reference.size(), renders.size());
    for (const auto& [name, values] : renders)
    {
        SCOPED_TRACE(name);
        const auto found = reference.find(name);
        ASSERT_NE(found, reference.end());
        const auto& expected = found->second;
        ASSERT_EQ(values.size(), expected.size());

        float largest = 0.0f;
        for (size_t i = 0; i < values.size(); ++i)
        {
            largest = std::max(largest, std::abs(expected[i]));
            ASSERT_NEAR(values[i], expected[i], 1.0e-6f) << "kept sample " << i;
        }
        // The render is programme, not silence.
        EXPECT_GT(largest, 0.05f);
    }
}
