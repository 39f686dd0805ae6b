// Band filter behaviour on the audio thread: state handling across redesigns, the try-lock that
// never waits for a design, and the editor's cached response.
#include "engine/eq/BandFilter.h"
#include "engine/eq/BandResponse.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
// The seeded juce::Random makes each block reproducible. Samples are spread over [-1, 1).
juce::AudioBuffer<float> noise(int channels, int samples, int seed = 1)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> b(channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample(ch, i, random.nextFloat() * 2.0f - 1.0f);
    return b;
}

// prepare comes first so the filter has its spec, and frequency is set last. Callers read stages
// and process right after this without calling design().
void prepareBand(peq::BandFilter& filter, double fs, int type, int order, float freq, double gain, double q)
{
    filter.prepare({ fs, 64, 2 });
    filter.setType(type);
    filter.setOrder((size_t) order);
    filter.setGain(gain);
    filter.setQ(q);
    filter.setFrequency(freq);
}

// Runs blocks of silence through the filter and returns the largest output of the last block.
float ringAfterSilence(peq::BandFilter& filter, double seconds, double fs)
{
    juce::AudioBuffer<float> silence(2, 64);
    // 10 s at 44.1 kHz gives (int) (441000 / 64) = 6890 blocks. Only the last block's peak is
    // returned, so how fast the tail falls earlier does not matter.
    const int blocks = (int) (seconds * fs / 64.0);
    float last = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        silence.clear();
        filter.process(silence);
        last = silence.getMagnitude(0, 64);
    }
    return last;
}

// First output sample for a zero input: non-zero only while the filter holds state.
float heldState(peq::BandFilter& filter)
{
    // The input is a single zero sample, so any output can only come from state the sections still
    // hold.
    juce::AudioBuffer<float> one(2, 1);
    one.clear();
    filter.process(one);
    return std::abs(one.getSample(0, 0));
}
} // namespace

TEST(BandFilter, RedesignedBandDecaysToSilence)
{
    // Designs whose sections pass the signal unchanged must not keep ringing on the state an
    // earlier design left behind.
    struct Case
    {
        const char* label;
        int type, order;
        float freq;
        int newOrder;
        float newFreq;
    };
    // Type 0 is the first entry of the type list, Peak. Order 1 leaves a peak with no section of
    // its own. Order 8 gives the plateau, and moving it near Nyquist or 0 Hz pushes one edge out
    // of the usable range.
    const Case cases[] {
        { "peak switched to 6 dB/oct", 0, 2, 700.0f, 1, 700.0f },
        { "plateau moved near nyquist", 0, 8, 1000.0f, 8, 19000.0f },
        { "plateau moved near dc", 0, 8, 700.0f, 8, 11.0f },
    };
    constexpr double fs = 44100.0;
    for (const auto& c : cases)
    {
        peq::BandFilter filter;
        prepareBand(filter, fs, c.type, c.order, c.freq, 12.0, 1.0);
        // 200 blocks, 12800 samples, of noise fill the section state before the redesign.
        for (int b = 0; b < 200; ++b)
        {
            auto block = noise(2, 64, b + 1);
            filter.process(block);
        }

        filter.setOrder((size_t) c.newOrder);
        filter.design();
        filter.setFrequency(c.newFreq);
        // The check is exact. A tail that only fades, or tiny leftover values, still fails after
        // 10 s of silence.
        EXPECT_EQ(ringAfterSilence(filter, 10.0, fs), 0.0f) << c.label;
    }
}

TEST(BandFilter, FrequencyJumpsOfTwoDecadesResetTheStates)
{
    struct Case
    {
        float from, to;
        bool resets;
    };
    // Two decades is a factor of 100. 100 to 10000 and 10000 to 100 reset. 100 to 9999 is just
    // short of it, and 5000 to 60 is about 83, so neither resets.
    const Case cases[] { { 100.0f, 10000.0f, true }, { 100.0f, 9999.0f, false }, { 10000.0f, 100.0f, true },
                         { 5000.0f, 60.0f, false } };
    for (const auto& c : cases)
    {
        peq::BandFilter filter;
        prepareBand(filter, 48000.0, 2, 4, c.from, 0.0, 0.707);
        auto block = noise(2, 256);
        filter.process(block);

        filter.setFrequency(c.to);
        if (c.resets)
            EXPECT_EQ(heldState(filter), 0.0f) << c.from << " -> " << c.to;
        else
            EXPECT_GT(heldState(filter), 0.0f) << c.from << " -> " << c.to;
    }
}

TEST(BandFilter, ResetStatesClearsOnlyState)
{
    peq::BandFilter filter;
    prepareBand(filter, 48000.0, 0, 2, 1000.0f, 12.0, 1.0);
    auto block = noise(2, 256);
    filter.process(block);
    ASSERT_GT(heldState(filter), 0.0f);
    // resetStates zeroes the section memory but keeps the design. A peak at order 2 still has its
    // one stage.
    filter.resetStates();
    EXPECT_EQ(heldState(filter), 0.0f);
    EXPECT_EQ(filter.numStages.load(), 1u);
}

TEST(BandFilter, PassesBlockUnfilteredWhileADesignHoldsTheLock)
{
    peq::BandFilter filter;
    prepareBand(filter, 48000.0, 2, 8, 200.0f, 0.0, 0.707);

    juce::WaitableEvent locked, release;
    // The thread holds designLock as writer until released. The locked event makes sure the lock
    // is held before process runs.
    std::thread designer([&] {
        const juce::ScopedWriteLock lock(filter.designLock);
        locked.signal();
        release.wait(-1);
    });
    // The 30 s limit makes a stuck thread fail the test rather than hang it.
    ASSERT_TRUE(locked.wait(30000));

    const auto input = noise(2, 128);
    auto block = input;
    // process must not wait for the lock. While the write lock is held, the block must come out
    // bit for bit as it went in.
    filter.process(block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ(block.getSample(ch, i), input.getSample(ch, i));

    release.signal();
    designer.join();

    block = input;
    filter.process(block);
    // Once the lock is free the same settings filter the noise enough to drop channel 0's RMS
    // below half the input's.
    EXPECT_LT(block.getRMSLevel(0, 0, 128), 0.5f * input.getRMSLevel(0, 0, 128));
}

TEST(BandResponse, CacheFollowsTheInstalledDesign)
{
    peq::BandFilter filter;
    prepareBand(filter, 48000.0, 0, 2, 1000.0f, 12.0, 1.0);
    // design() is called explicitly after setGain. It sets responseDirty, and computeBandResponse
    // clears it.
    filter.setGain(-6.0);
    filter.design();
    ASSERT_TRUE(filter.responseDirty.load());

    peq::computeBandResponse(filter);
    EXPECT_FALSE(filter.responseDirty.load());

    // For display point i, response[i] holds the dB value and response[800 + i] the linear
    // magnitude. The points run from 10 Hz up to 22 kHz.
    const auto& f = peq::displayFrequencies();
    EXPECT_EQ(f[0], 10.0);
    EXPECT_NEAR(f[799], 22000.0, 1e-3);
    for (size_t i : { 0u, 300u, 500u, 799u })
    {
        // A peak at order 2 has a single stage, so stage 0's magnitude is the whole band's
        // response.
        const double expected = filter.stages[0].coefficients->getMagnitudeForFrequency(f[i], 48000.0);
        EXPECT_NEAR(filter.response[800 + i], expected, 1e-6) << i;
        EXPECT_NEAR(filter.response[i], 20.0 * std::log10(expected), 1e-4) << i;
    }

    // No new design: the cache stays as it is even if someone scribbles on it.
    filter.response[0] = 123.0f;
    // computeBandResponse rebuilds the cache only while responseDirty is set, so the hand-written
    // 123 survives.
    peq::computeBandResponse(filter);
    EXPECT_EQ(filter.response[0], 123.0f);
}

TEST(BandResponse, NotchShowsADeepDipAtItsCentre)
{
    // The dip sits on the display point nearest the centre frequency, also for a centre a fifth
    // of an interval above point 700 (where 800 points per decade-span would land on 701).
    const auto& f = peq::displayFrequencies();
    for (const float centre : { 1000.0f, (float) (10.0 * std::pow(2200.0, 700.2 / 799.0)) })
    {
        // k is the display point nearest the centre on a log scale. For the second centre that is
        // point 700, not 701.
        const auto k = (size_t) (std::min_element(f.begin(), f.end(), [&](double a, double b)
                                                  { return std::abs(std::log(a / centre)) < std::abs(std::log(b / centre)); })
                                 - f.begin());
        for (int order : { 1, 2, 8 })
        {
            peq::BandFilter filter;
            prepareBand(filter, 48000.0, 5, order, centre, 0.0, 2.0);
            peq::computeBandResponse(filter);
            if (order >= 2)
                EXPECT_EQ(filter.response[k], -90.0f) << centre << " " << order;
            else
                EXPECT_EQ(filter.response[k], 0.0f) << centre << " " << order; // no section at 6 dB/oct
        }
    }
}

TEST(BandResponse, SilentCascadeFloorsAtMinus240)
{
    peq::BandFilter filter;
    filter.prepare({ 48000.0, 64, 2 });
    {
        const juce::ScopedWriteLock lock(filter.designLock);
        *filter.stages[0].coefficients = std::array<float, 6> { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        filter.responseDirty = true;
    }
    peq::computeBandResponse(filter);
    // The dB value of a zero magnitude is floored at -240 rather than minus infinity. The linear
    // half holds plain 0.
    EXPECT_EQ(filter.response[400], -240.0f);
    EXPECT_EQ(filter.response[1200], 0.0f);
}
