// The side-chain equaliser as its owner drives it: parameter-driven bands, the one-millisecond
// unit loop, and whole-band writes through the controller.
#include "EqTestTrees.h"
#include "engine/eq/ProEqController.h"
#include "engine/eq/constants/EqConstants.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Equaliser : EqTestTrees
{
    // Members are initialised in declaration order, so the controller exists before the processor
    // reference binds to it; declaring the reference first would dereference an unconstructed
    // controller.
    peq::ProEqController<float> controller { params, view };
    peq::ProEqProcessor<float>& processor = *controller.processor;

    // Runs a signal (channel 0; channel 1 its negation) through the processor in host blocks and
    // returns both output channels.
    std::vector<std::vector<float>> run(const std::vector<float>& input, int hostBlock, int channels = 2)
    {
        std::vector<std::vector<float>> out((size_t) channels);
        juce::AudioBuffer<float> block(channels, hostBlock);
        // Feeds the input in host blocks, with a shorter final block when the length is not a
        // multiple. For example, 6000 samples at 512 give eleven blocks of 512 and one of 368.
        for (size_t pos = 0; pos < input.size(); pos += (size_t) hostBlock)
        {
            const int n = (int) std::min((size_t) hostBlock, input.size() - pos);
            // Resizes to the current block length without reallocating and without keeping old
            // content, since every sample is rewritten below.
            block.setSize(channels, n, false, false, true);
            // Even channels carry the input and odd channels its negation. Each pair after the
            // first is offset by 10 per pair, so channel 3 holds 10 minus the input, which makes
            // untouched channels recognisable.
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    block.setSample(ch, i, (ch % 2 == 0 ? 1.0f : -1.0f) * input[pos + (size_t) i] + 10.0f * (float) (ch / 2));
            // The block is processed in place, and the same buffer is then read back as the
            // output.
            processor.process(block);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    out[(size_t) ch].push_back(block.getSample(ch, i));
        }
        return out;
    }

    // Switches a band on by writing plain parameter values. The type and slope are written as
    // indices, not as frequencies or decibel slopes.
    void powerBand(int band, int type, float freq, float gain, int slopeIndex)
    {
        const auto id = [band](const char* name) { return juce::String(peq::makeBandParamID(name, (unsigned long) band)); };
        setPlain(params, id("used"), 1.0f);
        setPlain(params, id("powered"), 1.0f);
        setPlain(params, id("type"), (float) type);
        setPlain(params, id("slope"), (float) slopeIndex);
        setPlain(params, id("freq"), freq);
        setPlain(params, id("gain"), gain);
    }
};

std::vector<float> noiseSignal(size_t length)
{
    // The fixed seed makes every call return the same sequence in [-1, 1), so separate equalisers
    // can be fed identical noise.
    juce::Random random(7);
    std::vector<float> s(length);
    for (auto& v : s)
        v = random.nextFloat() * 2.0f - 1.0f;
    return s;
}
} // namespace

// At 48 kHz the processing unit is 48 samples. With every band used but switched off, the output
// is the input delayed by exactly that one unit on both channels.
TEST(ProEqProcessor, FreshEqualiserOnlyDelaysByOneMillisecond)
{
    Equaliser eq;
    eq.controller.writeStartingBands();
    eq.processor.prepare(48000.0, 512);
    ASSERT_EQ(eq.processor.getUnitLength(), 48);

    for (int band = 0; band < 3; ++band)
    {
        EXPECT_TRUE(eq.processor.bands[(size_t) band].used.load());
        EXPECT_TRUE(eq.processor.bands[(size_t) band].off.load());
    }

    std::vector<float> impulse(1024, 0.0f);
    impulse[0] = 1.0f;
    const auto out = eq.run(impulse, 512);
    for (size_t i = 0; i < out[0].size(); ++i)
    {
        // Exact equality holds because switched-off bands pass samples through the delay
        // untouched: only index 48 carries the impulse.
        EXPECT_EQ(out[0][i], i == 48 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(out[1][i], i == 48 ? -1.0f : 0.0f) << i;
    }
}

TEST(ProEqProcessor, UnitLengthFollowsTheSampleRate)
{
    Equaliser eq;
    // The unit length is the sample rate in milliseconds with the fraction dropped: 44100 Hz gives
    // 44. The audio filter's maximum block size equals the unit, and the display filter is
    // prepared at the same rate.
    for (const auto& [fs, unit] : { std::pair { 44100.0, 44 }, std::pair { 48000.0, 48 }, std::pair { 192000.0, 192 } })
    {
        eq.processor.prepare(fs, 256);
        EXPECT_EQ(eq.processor.getUnitLength(), unit);
        EXPECT_EQ(eq.processor.bands[0].audioFilter.spec.maximumBlockSize, (juce::uint32) unit);
        EXPECT_EQ(eq.processor.bands[2].displayFilter.spec.sampleRate, fs);
    }
}

TEST(ProEqProcessor, OutputDoesNotDependOnTheHostBlockSize)
{
    const auto input = noiseSignal(6000);
    std::vector<std::vector<float>> reference;
    // Each host block size gets a fresh equaliser with the same bands. The first run becomes the
    // reference, and every later run must match it sample for sample.
    for (int hostBlock : { 512, 1, 48, 100 })
    {
        Equaliser eq;
        eq.processor.prepare(48000.0, 512);
        // The type indices follow the labels in the setBand cases below: 4 is a high pass at 300
        // Hz, and 0 is a peak of 9 dB at 1 kHz.
        eq.powerBand(0, 4, 300.0f, 0.0f, 6);
        eq.powerBand(1, 0, 1000.0f, 9.0f, 1);
        const auto out = eq.run(input, hostBlock);
        if (reference.empty())
        {
            reference = out;
            // Checks that the output differs from the merely delayed input, so the equality across
            // block sizes is not met trivially by a pass-through.
            EXPECT_GT(std::abs(out[0][3000] - input[3000 - 48]), 1e-3f); // the bands do filter
        }
        else
            EXPECT_EQ(out, reference) << "host block " << hostBlock;
    }
}

TEST(ProEqProcessor, MonoBufferIsFilteredAsAnEqualPair)
{
    Equaliser eq;
    eq.processor.prepare(48000.0, 256);
    eq.powerBand(1, 0, 1000.0f, 12.0f, 1);
    // A one-channel buffer must come out identical to channel 0 of a stereo run fed the same noise
    // through an identically set band.
    const auto out = eq.run(noiseSignal(2048), 256, 1);

    Equaliser stereo;
    stereo.processor.prepare(48000.0, 256);
    stereo.powerBand(1, 0, 1000.0f, 12.0f, 1);
    const auto ref = stereo.run(noiseSignal(2048), 256, 2);
    EXPECT_EQ(out[0], ref[0]);
}

TEST(ProEqProcessor, ChannelsBeyondTheFilteredPairAreLeftAlone)
{
    Equaliser eq;
    eq.processor.prepare(48000.0, 256);
    eq.powerBand(1, 0, 1000.0f, 12.0f, 1);
    const auto input = noiseSignal(1024);
    const auto out = eq.run(input, 256, 4);
    for (size_t i = 0; i < input.size(); ++i)
    {
        // Channels 2 and 3 come out bit-identical to what went in: neither filtered nor delayed by
        // the unit.
        ASSERT_EQ(out[2][i], input[i] + 10.0f) << i;
        ASSERT_EQ(out[3][i], -input[i] + 10.0f) << i;
    }
}

TEST(ProEqProcessor, SwitchingPowerOffStopsFilteringAndKeepsState)
{
    Equaliser eq;
    eq.processor.prepare(48000.0, 48);
    eq.powerBand(0, 2, 200.0f, 0.0f, 2);
    const auto input = noiseSignal(480);
    eq.run(input, 48);

    // SC_Lo_ is band 0's parameter prefix; clearing powered marks the band off at once.
    eq.setPlain(eq.params, "SC_Lo_powered", 0.0f);
    EXPECT_TRUE(eq.processor.bands[0].off.load());
    const auto dry = eq.run(input, 48);
    // The first 48 outputs still come from the delay filled during the earlier filtered run, so
    // the comparison starts at sample 48.
    for (size_t i = 48; i < input.size(); ++i)
        ASSERT_EQ(dry[0][i], input[i - 48]) << i;

    // The filter kept its state: its first output for silence is what it held.
    juce::AudioBuffer<float> probe(2, 1);
    probe.clear();
    // A one-sample buffer of silence pushed straight into the audio filter yields a non-zero value
    // only if the filter held on to its state while off.
    eq.processor.bands[0].audioFilter.process(probe);
    EXPECT_NE(probe.getSample(0, 0), 0.0f);

    // Reset clears the filter state, so the same probe now gives exactly zero.
    eq.processor.reset();
    probe.clear();
    eq.processor.bands[0].audioFilter.process(probe);
    EXPECT_EQ(probe.getSample(0, 0), 0.0f);
}

TEST(ProEqProcessor, BandParametersReachBothFilters)
{
    Equaliser eq;
    auto& band = eq.processor.bands[2];
    eq.setPlain(eq.params, "SC_Hi_type", 6.0f);
    eq.setPlain(eq.params, "SC_Hi_slope", 5.0f);
    eq.setPlain(eq.params, "SC_Hi_freq", 2500.0f);
    eq.setPlain(eq.params, "SC_Hi_q", 3.0f);
    eq.setPlain(eq.params, "SC_Hi_gain", 6.0f);
    // Each band parameter must reach both the audio and the display filter. Slope index 5 is
    // expected to give order 12 built from 6 stages.
    for (auto* f : { &band.audioFilter, &band.displayFilter })
    {
        EXPECT_EQ(f->type.load(), 6);
        EXPECT_EQ(f->order.load(), 12u);
        EXPECT_NEAR(f->freq.load(), 2500.0, 0.05);
        EXPECT_NEAR(f->q.load(), 3.0, 1e-3);
        EXPECT_NEAR(f->gain.load(), 6.0, 1e-3);
        EXPECT_EQ(f->numStages.load(), 6u);
    }
    eq.setPlain(eq.params, "SC_Hi_used", 1.0f);
    EXPECT_TRUE(band.used.load());
    // Setting used on band 2 must not mark band 1 as used.
    EXPECT_FALSE(eq.processor.bands[1].used.load());
}

TEST(ProEqController, SetBandMapsTheRecordOntoParameters)
{
    struct Case
    {
        const char* label;
        int type;
        float freq, gain, slope;
        int writtenType;
        float writtenGain;
        int writtenSlope;
    };
    // Type 9 lets setBand pick the type from the frequency: 12000 gives a high shelf, 15000 a low
    // pass, 19 a high pass, 20 a low shelf and 4999 a peak. Shelves double the gain (3 becomes 6),
    // passes and band pass drop it to 0, a peak is clamped to ±30, and the slope maps to an index
    // (49 becomes 5).
    const Case cases[] {
        { "type by frequency: high shelf", 9, 12000.0f, 3.0f, 12.0f, 3, 6.0f, 1 },
        { "type by frequency: low pass", 9, 15000.0f, 3.0f, 12.0f, 2, 0.0f, 1 },
        { "type by frequency: high pass", 9, 19.0f, 0.0f, 12.0f, 4, 0.0f, 1 },
        { "type by frequency: low shelf", 9, 20.0f, 4.0f, 12.0f, 1, 8.0f, 1 },
        { "type by frequency: peak", 9, 4999.0f, 4.0f, 12.0f, 0, 4.0f, 1 },
        { "low shelf doubles its gain", 1, 200.0f, 10.0f, 6.0f, 1, 20.0f, 0 },
        { "band pass has no gain", 6, 200.0f, 10.0f, 30.0f, 6, 0.0f, 3 },
        { "peak gain is clamped", 0, 700.0f, 40.0f, 100.0f, 0, 30.0f, 6 },
        { "slope rounds up", 0, 700.0f, -40.0f, 49.0f, 0, -30.0f, 5 },
    };
    for (const auto& c : cases)
    {
        Equaliser eq;
        peq::BandSettings record;
        record.used = false;
        record.powered = false;
        record.type = c.type;
        record.freq = c.freq;
        record.gain = c.gain;
        record.q = 2.5f;
        record.slope = c.slope;
        // Band index 1 is the SC_Mid_ band. The last argument is false, so this write does not
        // select the band.
        eq.controller.setBand(1, record, false);

        // setBand writes used as 1 although the record says false, while powered follows the
        // record.
        EXPECT_EQ(eq.plain("SC_Mid_used"), 1.0f) << c.label;
        EXPECT_EQ(eq.plain("SC_Mid_powered"), 0.0f) << c.label;
        EXPECT_EQ((int) eq.plain("SC_Mid_type"), c.writtenType) << c.label;
        EXPECT_NEAR(eq.plain("SC_Mid_freq"), c.freq, 0.06f) << c.label;
        EXPECT_NEAR(eq.plain("SC_Mid_gain"), c.writtenGain, 0.006f) << c.label;
        EXPECT_NEAR(eq.plain("SC_Mid_q"), 2.5f, 0.001f) << c.label;
        EXPECT_EQ((int) eq.plain("SC_Mid_slope"), c.writtenSlope) << c.label;

        // The controller keeps the mapped type and gain, not the raw record values.
        const auto& kept = eq.controller.bands[1];
        EXPECT_EQ(kept.type, c.writtenType) << c.label;
        EXPECT_EQ(kept.gain, c.writtenGain) << c.label;
        // The record is handed back holding the band's previous settings, whose frequency is 1000
        // Hz in every case.
        EXPECT_EQ(record.freq, 1000.0f) << c.label; // the caller gets the previous record
    }
}

TEST(ProEqController, SetBandSelectsAndOpensOneUndoTransaction)
{
    Equaliser eq;
    peq::BandSettings first;
    first.freq = 300.0f;
    first.gain = 6.0f;
    // Passing true also makes band 2 both highlighted and selected in the view tree.
    eq.controller.setBand(2, first, true);
    EXPECT_EQ(eq.viewPlain("highlighted_band_idx"), 2.0f);
    EXPECT_EQ(eq.viewPlain("selected_band_idx"), 2.0f);
    eq.params.copyState(); // the tree records parameter values when they are flushed into it

    peq::BandSettings second;
    second.freq = 4000.0f;
    second.gain = -3.0f;
    second.powered = false;
    eq.controller.setBand(2, second, false);
    eq.params.copyState();
    EXPECT_EQ(eq.plain("SC_Hi_gain"), -3.0f);

    // Undo takes back the whole second band write and nothing of the first.
    ASSERT_TRUE(eq.undo.undo());
    EXPECT_EQ(eq.plain("SC_Hi_gain"), 6.0f);
    EXPECT_NEAR(eq.plain("SC_Hi_freq"), 300.0f, 0.05f);
    EXPECT_EQ(eq.plain("SC_Hi_powered"), 1.0f);
    EXPECT_EQ(eq.plain("SC_Hi_used"), 1.0f);
    EXPECT_NEAR(eq.processor.bands[2].audioFilter.freq.load(), 300.0, 0.05);
}

TEST(ProEqController, StartingBandsAreUsedAndSwitchedOff)
{
    Equaliser eq;
    // Writing the starting bands also sets maximum_db in the view tree to 2.
    eq.controller.writeStartingBands();
    EXPECT_EQ(eq.viewPlain("maximum_db"), 2.0f);

    struct Expected
    {
        int type;
        float freq;
        int slope;
        bool editable;
    };
    // The outer bands are a high pass (type 4) at 100 Hz and type 2 at 5 kHz. Only the middle peak
    // band allows editing its type, gain and Q, and on the outer two the wheel edits the slope
    // instead.
    const Expected expected[] { { 4, 100.0f, 2, false }, { 0, 700.0f, 1, true }, { 2, 5000.0f, 2, false } };
    const char* prefixes[] { "SC_Lo_", "SC_Mid_", "SC_Hi_" };
    for (int b = 0; b < 3; ++b)
    {
        const juce::String p(prefixes[b]);
        EXPECT_EQ(eq.plain((p + "used").toRawUTF8()), 1.0f);
        EXPECT_EQ(eq.plain((p + "powered").toRawUTF8()), 0.0f);
        EXPECT_EQ((int) eq.plain((p + "type").toRawUTF8()), expected[b].type);
        EXPECT_NEAR(eq.plain((p + "freq").toRawUTF8()), expected[b].freq, 0.05f);
        EXPECT_EQ((int) eq.plain((p + "slope").toRawUTF8()), expected[b].slope);
        EXPECT_NEAR(eq.plain((p + "q").toRawUTF8()), 0.707f, 1e-4f);

        const auto& record = eq.controller.bands[(size_t) b];
        EXPECT_EQ(record.canEditType, expected[b].editable);
        EXPECT_EQ(record.canEditGain, expected[b].editable);
        EXPECT_EQ(record.canEditQ, expected[b].editable);
        EXPECT_EQ(record.wheelEditsSlope, ! expected[b].editable);
        EXPECT_EQ(eq.processor.bands[(size_t) b].audioFilter.type.load(), expected[b].type);
    }
}
