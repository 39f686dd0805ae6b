// How the side-chain equaliser drives its analysers: which signal reaches which channel, and
// what the view parameters switch and tune.
#include "EqTestTrees.h"
#include "engine/eq/ProEqController.h"

#include <gtest/gtest.h>

namespace
{
struct WiredEqualiser : EqTestTrees
{
    peq::ProEqController<float> controller { params, view };
    peq::ProEqProcessor<float>& processor = *controller.processor;

    void setView(const char* id, float plain) { setPlain(view, id, plain); }

    // Feeds a constant 0.5 on the left and 0.25 on the right.
    void feed(int samples, int block = 512)
    {
        juce::AudioBuffer<float> buffer(2, block);
        for (int done = 0; done < samples; done += block)
        {
            juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 0.5f, block);
            juce::FloatVectorOperations::fill(buffer.getWritePointer(1), 0.25f, block);
            processor.process(buffer);
        }
    }
};
} // namespace

TEST(EqAnalyserWiring, UnitsReachTheChannelsTheirSwitchesAllow)
{
    WiredEqualiser eq;
    eq.processor.prepare(48000.0, 512);
    auto& inOut = eq.processor.inOutAnalyzer;
    auto& conflict = eq.processor.conflictAnalyzer;

    // Without a display the in/out channels stay unfed; the conflict channels still fill.
    eq.feed(4096);
    EXPECT_EQ(inOut.inputChannel.getNumReady(), 0);
    EXPECT_EQ(inOut.outputChannel.getNumReady(), 0);
    EXPECT_GE(conflict.channelA.getNumReady(), 4000);
    EXPECT_GE(conflict.channelB.getNumReady(), 4000);

    inOut.active = true;
    eq.feed(4096);
    EXPECT_GE(inOut.inputChannel.getNumReady(), 4000);
    EXPECT_GE(inOut.outputChannel.getNumReady(), 4000);
    EXPECT_EQ(inOut.sideChannel.getNumReady(), 0); // "fft_side_on" starts Off

    eq.setView("fft_side_on", 1.0f);
    eq.setView("fft_in_on", 0.0f);
    EXPECT_EQ(inOut.inputChannel.getNumReady(), 0); // switching off resets the channel
    eq.feed(2048);
    EXPECT_GE(inOut.sideChannel.getNumReady(), 2000);
    EXPECT_EQ(inOut.inputChannel.getNumReady(), 0);
}

TEST(EqAnalyserWiring, ViewParametersTuneTheAnalysers)
{
    WiredEqualiser eq;
    eq.processor.prepare(48000.0, 512);
    auto& inOut = eq.processor.inOutAnalyzer;
    auto& conflict = eq.processor.conflictAnalyzer;

    eq.setView("fft_speed", 0.0f); // Very Fast
    EXPECT_FLOAT_EQ(inOut.inputChannel.decayFactor.load(), 0.90f);
    EXPECT_FLOAT_EQ(inOut.sideChannel.decayFactor.load(), 0.90f);

    eq.setView("fft_out_on", 2.0f); // Frz: the spectrum only rises
    EXPECT_FLOAT_EQ(inOut.outputChannel.decayFactor.load(), 1.0f);
    eq.setView("fft_speed", 3.0f); // Slow: frozen channels keep their factor
    EXPECT_FLOAT_EQ(inOut.outputChannel.decayFactor.load(), 1.0f);
    EXPECT_FLOAT_EQ(inOut.inputChannel.decayFactor.load(), 0.98f);
    eq.setView("fft_out_on", 1.0f);
    EXPECT_FLOAT_EQ(inOut.outputChannel.decayFactor.load(), 0.98f);

    // On to Frz keeps the channel's samples; Off to On starts it afresh.
    inOut.active = true;
    eq.feed(1024);
    const int queued = inOut.inputChannel.getNumReady();
    ASSERT_GT(queued, 0);
    eq.setView("fft_in_on", 2.0f);
    EXPECT_EQ(inOut.inputChannel.getNumReady(), queued);
    eq.setView("fft_in_on", 0.0f);
    EXPECT_FALSE(inOut.inEnabled.load());
    eq.setView("fft_in_on", 1.0f);
    EXPECT_TRUE(inOut.inEnabled.load());

    eq.setView("fft_tilt", 4.0f);
    for (auto* channel : { &inOut.inputChannel, &inOut.outputChannel, &inOut.sideChannel })
        EXPECT_FLOAT_EQ(channel->tilt.load(), 6.0f);
    EXPECT_FLOAT_EQ(conflict.channelA.tilt.load(), 0.0f);

    eq.setView("conflict_strength", 0.8f);
    EXPECT_NEAR(conflict.strength.load(), 0.6f, 1e-6f);
    eq.setView("conflict_scale", 2.5f);
    EXPECT_NEAR(conflict.scale.load(), 2.5f, 1e-3f);

    // Without an open display the conflict thread stays stopped.
    eq.setView("conflict_on", 1.0f);
    EXPECT_TRUE(conflict.conflictOn.load());
    EXPECT_FALSE(conflict.isThreadRunning());
}

TEST(EqAnalyserWiring, ResetEmptiesChannelsAndFlagsNewData)
{
    WiredEqualiser eq;
    eq.processor.prepare(48000.0, 512);
    auto& inOut = eq.processor.inOutAnalyzer;
    inOut.active = true;
    eq.feed(2048);
    ASSERT_GT(inOut.inputChannel.getNumReady(), 0);

    eq.processor.reset();
    for (auto* channel : { &inOut.inputChannel, &inOut.outputChannel, &inOut.sideChannel })
    {
        EXPECT_EQ(channel->getNumReady(), 0);
        EXPECT_TRUE(channel->newData.load());
    }
    EXPECT_EQ(eq.processor.conflictAnalyzer.channelA.getNumReady(), 0);
    EXPECT_FALSE(eq.processor.conflictAnalyzer.channelB.newData.load());
}
