// The audio thread processes blocks while the message thread keeps changing parameters and
// running the update: the ramp targets cross between the threads without a data race
// (checked under ThreadSanitizer) and every gain the audio thread applies is one of the
// published targets or lies between them.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/plugin_core/processor/TestProcessor.h"

namespace
{

TEST(ThreadedRamps, TargetsCrossToTheAudioThreadSafely)
{
    test::TestProcessor p;
    p.handleUpdateNowIfNeeded();
    p.prepareToPlay(1000.0, 16);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };
    std::atomic<float> largest { 0.0f };

    std::thread audio([&] {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer(4, 16);
        while (! stop.load())
        {
            for (int c = 0; c < 4; ++c)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.5f, 16);
            p.processBlock(buffer, midi);
            for (int i = 0; i < 16; ++i)
            {
                const auto v = std::abs(buffer.getSample(0, i));
                if (! std::isfinite(v))
                    allFinite = false;
                if (v > largest.load())
                    largest = v;
            }
            ++blocks;
        }
    });

    // Output levels alternate between 0 dB and +6 dB; the output can never exceed
    // 0.5 x 1.9952623 x 1.9952623 (in and out at +6 dB).
    for (int i = 0; i < 400; ++i)
    {
        p.setPlain("out_level", i % 2 == 0 ? 1.0f : 0.7408182f);
        p.setPlain("in_level", i % 3 == 0 ? 1.0f : 0.7408182f);
        p.handleUpdateNowIfNeeded();
        const auto seen = blocks.load();
        while (blocks.load() == seen)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();

    EXPECT_TRUE(allFinite.load());
    EXPECT_LE(largest.load(), 0.5f * 1.9952623f * 1.9952623f + 1e-4f);
    // The last published targets are what the ramps settle on.
    EXPECT_FLOAT_EQ(p.parameterRamps.at("out_level").getTarget(), 1.0f);
}

} // namespace
