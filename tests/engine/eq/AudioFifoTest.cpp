// The lock-free audio ring and the one-unit re-blocking delay.
#include "engine/eq/FifoDelay.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Each sample is start plus its index plus 1000 per channel, so channel 1 of ramp(2, 6, 1.0f)
// reads 1001, 1002 and so on. The tests use these values to tell which source sample and channel
// landed where.
juce::AudioBuffer<float> ramp(int channels, int samples, float start)
{
    juce::AudioBuffer<float> b(channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample(ch, i, start + (float) i + 1000.0f * (float) ch);
    return b;
}

// Runs a stream through a FifoDelay as its owner does, in host blocks of the given size, and
// returns channel 0 of what comes out.
std::vector<float> runThroughDelay(const std::vector<float>& input, int unit, int hostBlock, int maxBlock)
{
    // Works the way the owner does: push each host block into inputFifo, move whole units through
    // workBuffer into outputFifo, then pop the same count. prepare(unit) leaves unit samples ready
    // in inputFifo, and that is what keeps outputFifo stocked.
    FifoDelay delay(1);
    delay.hostSpec = { 48000.0, (juce::uint32) maxBlock, 2 };
    delay.prepare(unit);

    std::vector<float> out;
    juce::AudioBuffer<float> block(2, hostBlock);
    // The last block may be shorter. With 3000 samples and host block 37, the loop runs 82 times
    // and the final n is 3000 - 81·37 = 3.
    for (size_t pos = 0; pos < input.size(); pos += (size_t) hostBlock)
    {
        const int n = (int) std::min((size_t) hostBlock, input.size() - pos);
        // Shrinks the block to n samples without reallocating. The old contents need not be kept
        // because both channels are overwritten just below.
        block.setSize(2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            block.setSample(0, i, input[pos + (size_t) i]);
            block.setSample(1, i, -input[pos + (size_t) i]);
        }

        delay.inputFifo.push(block, n);
        // Only whole units leave the input fifo. With unit 48 and host block 37, the first call
        // holds 48 + 37 = 85, so one unit moves and 37 stay behind.
        while (delay.inputFifo.getNumReady() >= unit)
        {
            delay.inputFifo.pop(delay.workBuffer, unit);
            delay.outputFifo.push(delay.workBuffer, unit);
        }
        EXPECT_GE(delay.outputFifo.getNumReady(), n) << "host block " << hostBlock;
        delay.outputFifo.pop(block, n);
        for (int i = 0; i < n; ++i)
        {
            out.push_back(block.getSample(0, i));
            EXPECT_EQ(block.getSample(1, i), -block.getSample(0, i));
        }
    }
    return out;
}
} // namespace

TEST(AudioFifo, DropsWhatDoesNotFitAndPopsWhatIsStored)
{
    AudioFifo fifo;
    fifo.prepare(2, 4);
    EXPECT_EQ(fifo.getTotalSize(), 5);

    // Six samples are pushed into room for four. The test expects the last two to be dropped and
    // only 1 to 4 to be stored.
    fifo.push(ramp(2, 6, 1.0f));
    EXPECT_EQ(fifo.getNumReady(), 4);

    juce::AudioBuffer<float> out(2, 10);
    out.clear();
    out.setSample(0, 9, 42.0f);
    // Asking for 10 with 4 ready writes only the 4 stored samples. Sample 4 keeps its cleared 0
    // and sample 9 keeps its marker.
    fifo.pop(out, 10);
    EXPECT_EQ(fifo.getNumReady(), 0);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(out.getSample(0, i), 1.0f + (float) i);
        EXPECT_EQ(out.getSample(1, i), 1001.0f + (float) i);
    }
    EXPECT_EQ(out.getSample(0, 4), 0.0f);
    EXPECT_EQ(out.getSample(0, 9), 42.0f); // the rest of the destination stays untouched
}

TEST(AudioFifo, WrapsAroundTheRingEndInOrder)
{
    AudioFifo fifo;
    fifo.prepare(1, 5);
    juce::AudioBuffer<float> scratch(1, 3);
    fifo.push(ramp(1, 4, 0.0f));
    // After pushing 4 and popping 3, the value 3.0 is still stored, so the next push of 4 has to
    // run past the ring's end.
    fifo.pop(scratch, 3);

    fifo.push(ramp(1, 4, 10.0f)); // writes slots 4, 5, 0, 1
    juce::AudioBuffer<float> out(1, 5);
    // pop without a count fills the whole destination: the leftover 3.0 first, then 10 to 13 in
    // push order.
    fifo.pop(out);
    const float expected[] { 3.0f, 10.0f, 11.0f, 12.0f, 13.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out.getSample(0, i), expected[i]) << i;
}

TEST(AudioFifo, CountDefaultsDifferBetweenPushAndPop)
{
    AudioFifo fifo;
    fifo.prepare(1, 8);
    // On push a count of 0 adds nothing, while -1 takes the whole source buffer, here 3 samples.
    fifo.push(ramp(1, 3, 0.0f), 0);
    EXPECT_EQ(fifo.getNumReady(), 0);
    fifo.push(ramp(1, 3, 0.0f), -1);
    EXPECT_EQ(fifo.getNumReady(), 3);

    juce::AudioBuffer<float> out(1, 2);
    // On pop a count of 0 means the destination's full length. out holds 2, so 1 of the 3 stays
    // ready.
    fifo.pop(out, 0);
    EXPECT_EQ(fifo.getNumReady(), 1);
}

TEST(AudioFifo, BlockViewsMoveTheSameSamples)
{
    AudioFifo fifo;
    fifo.prepare(2, 8);
    auto source = ramp(2, 16, 5.0f);
    juce::dsp::AudioBlock<float> view(source);
    // The sub-block starts at sample 3 and is 4 long. With ramp start 5 it carries 8 to 11, and
    // 1008 to 1011 on channel 1.
    fifo.push(view.getSubBlock(3, 4));

    juce::AudioBuffer<float> dest(2, 10);
    dest.clear();
    juce::dsp::AudioBlock<float> destView(dest);
    auto sub = destView.getSubBlock(2, 6);
    // Popping into the view at offset 2 writes dest samples 2 to 5. Sample 6 stays cleared because
    // only 4 were stored.
    fifo.pop(sub);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(dest.getSample(0, 2 + i), 8.0f + (float) i);
        EXPECT_EQ(dest.getSample(1, 2 + i), 1008.0f + (float) i);
    }
    EXPECT_EQ(dest.getSample(0, 6), 0.0f);
}

TEST(FifoDelay, DelaysByExactlyOneUnitForAnyHostBlock)
{
    constexpr int unit = 48, maxBlock = 512;
    std::vector<float> input(3000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float) (i + 1);

    // Host blocks of 1, exactly one unit, larger than the unit, and 37. 37 does not divide 48, so
    // units straddle host blocks.
    for (int hostBlock : { 1, unit, maxBlock, 37 })
    {
        const auto out = runThroughDelay(input, unit, hostBlock, maxBlock);
        ASSERT_EQ(out.size(), input.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i < (size_t) unit ? 0.0f : input[i - unit]) << "host block " << hostBlock << " at " << i;
    }
}

TEST(FifoDelay, UnitOfOneHasNoDelay)
{
    std::vector<float> input { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f };
    EXPECT_EQ(runThroughDelay(input, 1, 2, 4), input);
}

TEST(FifoDelay, PrepareAndResetDiscardStoredAudio)
{
    FifoDelay delay(1);
    delay.hostSpec = { 48000.0, 64, 2 };
    delay.prepare(8);
    EXPECT_EQ(delay.inputFifo.getNumReady(), 8);
    EXPECT_EQ(delay.workBuffer.getNumSamples(), 8);
    // Input fifo size is the host's maximum block plus one unit, plus one: 64 + 8 + 1 = 73.
    EXPECT_EQ(delay.inputFifo.getTotalSize(), 64 + 8 + 1);

    delay.inputFifo.push(ramp(2, 10, 1.0f));
    // reset empties both fifos, dropping the primed samples and the 10 pushed ones alike.
    delay.reset();
    EXPECT_EQ(delay.inputFifo.getNumReady(), 0);
    EXPECT_EQ(delay.outputFifo.getNumReady(), 0);

    // Preparing again restores a primed unit. The test expects it to be zeros, with none of the
    // ramp left over.
    delay.prepare(8);
    juce::AudioBuffer<float> out(2, 8);
    delay.inputFifo.pop(out);
    EXPECT_EQ(out.getMagnitude(0, 8), 0.0f);
}
