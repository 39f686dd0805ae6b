// The enforcer hands device blocks on in pieces no longer than the buffer size the device
// reported at start, with channel pointers advanced to each piece.
#include <gtest/gtest.h>

#include "standalone/StndlPluginHolder.h"
#include "tests/standalone/support/FakeAudioDevice.h"

#include <vector>

namespace
{

// One call the inner callback received: its sample count and copies of the channel pointers it was
// given, kept so they can be compared with offsets into the test's own buffers.
struct Piece
{
    int length;
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
};

// Stands in for the callback the enforcer wraps, recording every piece it hands on and counting
// start and stop calls, so the test can see each is passed through once.
class RecordingCallback : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext(const float* const* ins, int numIns, float* const* outs,
                                          int numOuts, int numSamples,
                                          const juce::AudioIODeviceCallbackContext&) override
    {
        pieces.push_back({ numSamples, { ins, ins + numIns }, { outs, outs + numOuts } });
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override { ++starts; }
    void audioDeviceStopped() override { ++stops; }

    std::vector<Piece> pieces;
    int starts = 0, stops = 0;
};

// One row of the table: a block of blockSize samples on a device opened with bufferSize, and the
// pieces expected in order as (length, offset into the block).
struct EnforcerCase
{
    int blockSize;
    int bufferSize;
    std::vector<std::pair<int, int>> expected; // (length, offset)
};

class EnforcerTable : public ::testing::TestWithParam<EnforcerCase> {};

TEST_P(EnforcerTable, SplitsBlocksAtTheBufferSize)
{
    const auto& c = GetParam();
    RecordingCallback inner;
    cmn::StndlPluginHolder::CallbackMaxSizeEnforcer enforcer(inner);

    // The enforcer learns the limit from the device in audioDeviceAboutToStart, so the device is
    // opened with bufferSize and the start call comes before any block.
    sorvane_test::FakeAudioIODevice device("dev", c.bufferSize);
    juce::BigInteger two;
    two.setRange(0, 2, true);
    device.open(two, two, 48000.0, c.bufferSize);
    enforcer.audioDeviceAboutToStart(&device);
    EXPECT_EQ(inner.starts, 1);

    juce::AudioBuffer<float> in(2, c.blockSize), out(2, c.blockSize);
    // An empty context is enough here, since only lengths and pointers are checked.
    enforcer.audioDeviceIOCallbackWithContext(in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2,
                                              c.blockSize, {});

    ASSERT_EQ(inner.pieces.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i)
    {
        const auto& piece = inner.pieces[i];
        const auto [length, offset] = c.expected[i];
        EXPECT_EQ(piece.length, length) << "piece " << i;
        ASSERT_EQ(piece.inputs.size(), 2u);
        ASSERT_EQ(piece.outputs.size(), 2u);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Each piece must point into the original block rather than a copy: for 1100 samples
            // at 512, the third piece's pointers are each channel's start plus 1024.
            EXPECT_EQ(piece.inputs[(size_t) ch], in.getReadPointer(ch) + offset) << "piece " << i;
            EXPECT_EQ(piece.outputs[(size_t) ch], out.getWritePointer(ch) + offset) << "piece " << i;
        }
    }

    enforcer.audioDeviceStopped();
    EXPECT_EQ(inner.stops, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, EnforcerTable,
    ::testing::Values(EnforcerCase { 1100, 512, { { 512, 0 }, { 512, 512 }, { 76, 1024 } } },
                      EnforcerCase { 512, 512, { { 512, 0 } } },
                      EnforcerCase { 100, 512, { { 100, 0 } } },
                      EnforcerCase { 1024, 256, { { 256, 0 }, { 256, 256 }, { 256, 512 }, { 256, 768 } } },
                      EnforcerCase { 7, 1, { { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 1, 5 }, { 1, 6 } } },
                      // A device that reports no usable buffer size: the block passes whole.
                      EnforcerCase { 1100, 0, { { 1100, 0 } } },
                      EnforcerCase { 1100, -64, { { 1100, 0 } } }));

// Each piece carries the smaller of the channel count recorded at start and the count the call
// brings: 1 in and 2 out at start, then a call with 0 in and 1 out, hands on 0 and 1.
TEST(CallbackMaxSizeEnforcer, HandsOnTheChannelCountsRecordedAtStart)
{
    RecordingCallback inner;
    cmn::StndlPluginHolder::CallbackMaxSizeEnforcer enforcer(inner);

    sorvane_test::FakeAudioIODevice device("dev", 64);
    juce::BigInteger oneIn, twoOut;
    oneIn.setBit(0);
    twoOut.setRange(0, 2, true);
    device.open(oneIn, twoOut, 48000.0, 64);
    enforcer.audioDeviceAboutToStart(&device);

    juce::AudioBuffer<float> in(1, 64), out(2, 64);
    enforcer.audioDeviceIOCallbackWithContext(in.getArrayOfReadPointers(), 1, out.getArrayOfWritePointers(), 2, 64, {});
    ASSERT_EQ(inner.pieces.size(), 1u);
    EXPECT_EQ(inner.pieces[0].inputs.size(), 1u);
    EXPECT_EQ(inner.pieces[0].outputs.size(), 2u);

    // A call that brings fewer channels than recorded never hands on pointers it was not given.
    enforcer.audioDeviceIOCallbackWithContext(in.getArrayOfReadPointers(), 0, out.getArrayOfWritePointers(), 1, 64, {});
    ASSERT_EQ(inner.pieces.size(), 2u);
    EXPECT_TRUE(inner.pieces[1].inputs.empty());
    ASSERT_EQ(inner.pieces[1].outputs.size(), 1u);
    // The one output handed on is the call's own first channel pointer, not one left from the
    // earlier call.
    EXPECT_EQ(inner.pieces[1].outputs[0], out.getWritePointer(0));
}

} // namespace
