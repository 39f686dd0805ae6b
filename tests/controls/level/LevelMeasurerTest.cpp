/*
 * Exercises a peak meter that an audio thread feeds and displays read. Each Client registered with
 * addClient gets, per processed block, each channel's peak in decibels, held between -96 and +24
 * for at most six channels. The record keeps the highest level until takeHeldDb returns it, and
 * taking it leaves -100. reset drops the levels, removeClient stops updates, and process skips a
 * block rather than wait while clientLock is held elsewhere. The last tests run measuring and
 * registration on separate threads.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "controls/level/LevelMeasurer.h"

using cmn::LevelMeasurer;

namespace
{
    // Fills every channel with one value, so each channel's peak is simply that value's magnitude.
    juce::AudioBuffer<float> constantBlock (int channels, int samples, float value)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, samples);
        return b;
    }
}

TEST (LevelMeasurer, WithoutClientsNothingIsMeasured)
{
    LevelMeasurer::Ptr m = new LevelMeasurer();
    // This client is never passed to addClient, so a full-scale block must leave it with zero
    // channels and the untaken reading of -100.
    LevelMeasurer::Client unregistered;
    auto b = constantBlock (2, 64, 1.0f);
    m->process (b, 64);
    EXPECT_EQ (unregistered.getChannelCount(), 0);
    EXPECT_EQ (unregistered.takeHeldDb (0), -100.0f);
}

// One parameter row: the value filling both channels, the sample count handed to process, whether
// the buffer is cleared first, and the decibel peak each channel must report.
struct LevelCase
{
    const char* name;
    float sample;          // every sample of the measured channel
    int numSamples;        // count handed to process
    bool markCleared;
    float expectedDb;
};

class LevelMeasurerLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P (LevelMeasurerLevels, MeasuresThePeakInDecibels)
{
    const auto& p = GetParam();
    LevelMeasurer m;
    LevelMeasurer::Client client;
    m.addClient (&client);

    auto b = constantBlock (2, 256, p.sample);
    if (p.markCleared)
        b.clear();
    // Only the first numSamples of the 256 samples are measured. With 0 of them, or with a cleared
    // buffer, the result is the -96 floor.
    m.process (b, p.numSamples);

    EXPECT_EQ (client.getChannelCount(), 2);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (client.takeHeldDb (c), p.expectedDb, 0.01f) << p.name;
}

// Expected values are 20·log10 of the peak magnitude, so sign is ignored. For example, 0.5 gives
// -6.0206, 2 gives +6.0206 and 10 gives +20. Silence reads -96 rather than minus infinity.
INSTANTIATE_TEST_SUITE_P (Blocks, LevelMeasurerLevels, ::testing::Values (
    LevelCase { "full scale",           1.0f,  256, false,   0.0f },
    LevelCase { "negative half scale", -0.5f,  256, false,  -6.0206f },
    LevelCase { "above full scale",     2.0f,  256, false,   6.0206f },
    LevelCase { "+20 dBFS",            10.0f,  256, false,  20.0f },
    // The top of the measured range, +24 dB, holds everything louder.
    LevelCase { "+40 dBFS",           100.0f,  256, false,  24.0f },
    LevelCase { "+600 dBFS",         1.0e30f,  256, false,  24.0f },
    LevelCase { "all zero",             0.0f,  256, false, -96.0f },
    LevelCase { "marked clear",         1.0f,  256, true,  -96.0f },
    LevelCase { "no samples",           1.0f,    0, false, -96.0f }));

TEST (LevelMeasurer, EightChannelsUpdateTheFirstSixOnly)
{
    LevelMeasurer m;
    LevelMeasurer::Client client;
    m.addClient (&client);

    // 0.5 is -6.02 dB. Eight channels arrive, but only six are reported.
    auto b = constantBlock (8, 32, 0.5f);
    m.process (b, 32);

    EXPECT_EQ (client.getChannelCount(), 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR (client.heldDb[c], -6.0206f, 0.01f);

    // A block with no channels sets the reported count to 0 instead of keeping the previous 6.
    auto none = juce::AudioBuffer<float> (0, 32);
    m.process (none, 32);
    EXPECT_EQ (client.getChannelCount(), 0);
}

TEST (LevelMeasurer, HoldsTheHighestLevelUntilTaken)
{
    LevelMeasurer m;
    LevelMeasurer::Client a, b;
    // Both clients receive every block, but each is taken from separately, so taking from one
    // leaves the other's hold intact.
    m.addClient (&a);
    m.addClient (&b);

    auto loud = constantBlock (1, 16, 1.0f);
    auto quiet = constantBlock (1, 16, 0.1f);
    auto silent = constantBlock (1, 16, 0.0f);

    m.process (loud, 16);
    // The quieter block (0.1 is -20 dB) does not lower the held value, so 0 dB remains.
    m.process (quiet, 16);
    EXPECT_NEAR (a.takeHeldDb (0), 0.0f, 1.0e-4f);
    // Taking leaves -100, below the -96 floor, so a second take with no block between reads -100.
    EXPECT_EQ (a.takeHeldDb (0), -100.0f);

    m.process (silent, 16);
    // A silent block raises the taken record from -100 to the -96 floor.
    EXPECT_EQ (a.takeHeldDb (0), -96.0f);
    // The second client was never polled: it still holds the loudest block.
    EXPECT_NEAR (b.takeHeldDb (0), 0.0f, 1.0e-4f);
}

TEST (LevelMeasurer, ResetForgetsLevelsButKeepsTheChannelCount)
{
    LevelMeasurer m;
    LevelMeasurer::Client client;
    m.addClient (&client);
    auto b = constantBlock (2, 16, 1.0f);
    m.process (b, 16);

    // reset drops the held levels to -100 but leaves the channel count the previous block set.
    m.reset();
    EXPECT_EQ (client.getChannelCount(), 2);
    EXPECT_EQ (client.takeHeldDb (0), -100.0f);
    EXPECT_EQ (client.takeHeldDb (1), -100.0f);

    // Once removed, the client stays at -100 even though a full-scale block is processed.
    m.removeClient (&client);
    m.process (b, 16);
    EXPECT_EQ (client.takeHeldDb (0), -100.0f);
}

// The audio thread never waits for the message thread's registration lock: while another thread
// holds it, the block is skipped and the records keep what they held.
TEST (LevelMeasurer, SkipsTheBlockWhileTheClientLockIsHeldElsewhere)
{
    LevelMeasurer m;
    LevelMeasurer::Client client;
    m.addClient (&client);

    juce::WaitableEvent locked, release;
    // Holds clientLock on a second thread until release is signalled.
    std::thread messageThread ([&]
    {
        const juce::ScopedLock sl (m.clientLock);
        locked.signal();
        release.wait (-1);
    });

    // process runs only after the lock is known to be held; the 30 s limit keeps a stuck thread
    // from hanging the suite.
    ASSERT_TRUE (locked.wait (30000));
    auto b = constantBlock (2, 16, 1.0f);
    // process returns without touching the client rather than blocking, so it keeps zero channels
    // and -100.
    m.process (b, 16);
    EXPECT_EQ (client.getChannelCount(), 0);
    EXPECT_EQ (client.takeHeldDb (0), -100.0f);

    release.signal();
    messageThread.join();

    // With the lock free again, the same block is measured normally.
    m.process (b, 16);
    EXPECT_EQ (client.getChannelCount(), 2);
    EXPECT_NEAR (client.takeHeldDb (0), 0.0f, 1.0e-4f);
}

// An audio thread measures while the message thread attaches, polls and detaches displays.
TEST (LevelMeasurer, MeasuringWhileDisplaysAttachAndPoll)
{
    LevelMeasurer::Ptr m = new LevelMeasurer();
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        auto b = constantBlock (2, 128, 0.25f);
        while (! done.load())
        {
            m->process (b, 128);
            ++blocks;
        }
    });

    float seen = -100.0f;
    // Each round registers a fresh stack client, waits for blocks, reads the client and removes it
    // before the client leaves scope, while the audio thread keeps processing.
    for (int round = 0; round < 200; ++round)
    {
        LevelMeasurer::Client display;
        m->addClient (&display);
        const auto start = blocks.load();
        while (blocks.load() < start + 2) std::this_thread::yield();
        seen = juce::jmax (seen, display.takeHeldDb (0));
        m->removeClient (&display);
    }

    done = true;
    audio.join();
    // 0.25 on every sample is 20·log10(0.25), about -12.04 dB, so the loudest reading seen must
    // match it.
    EXPECT_NEAR (seen, -12.04f, 0.01f);
}
