// The engine's block process: side-chain level, taps, detector filters, stereo link and the
// mid/side modes, published gain reduction, setters and long-run numerical health.
#include <gtest/gtest.h>

#include "engine/compressor/CompressorEngine.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Every test here prepares at 48 kHz with two channels. Most of them use 256-sample blocks.
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// Uses the same level convention as the detector: the magnitude is clamped at 1e-6 and the result
// at -100 dB. Silence therefore reads -100 dB and not minus infinity.
float toDb (float amplitude) { return std::max (20.0f * std::log10 (std::max (amplitude, 1.0e-6f)), -100.0f); }
// The inverse of toDb, without any floor. It turns an expected change in dB into the linear gain
// seen on the main signal.
float fromDb (float decibels) { return std::pow (10.0f, decibels / 20.0f); }

// Writes one constant per channel to channels 0 and 1 only, so the buffer needs at least two
// channels.
void fill (juce::AudioBuffer<float>& b, float left, float right)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        b.setSample (0, i, left);
        b.setSample (1, i, right);
    }
}

// An engine with instantaneous detectors and a steep curve, so that every block's gain follows
// the static curve of its detector signal directly.
struct InstantEngine
{
    CompressorEngine engine;

    // prepare runs first, and then the curve and the detectors are set. Threshold -40, ratio 10
    // and knee 0 make a detector amplitude of 0.5 (about -6 dB) land well above the threshold. The
    // expected changes come from staticCurve, not from hard-coded numbers.
    InstantEngine()
    {
        engine.prepare ({ rate, (juce::uint32) blockSize, 2 });
        engine.setThreshold (-40.0f);
        engine.setRatio (10.0f);
        engine.setKneeWidth (0.0f);
        for (auto* d : { engine.detectorLeft.get(), engine.detectorRight.get() })
        {
            // Attack and release of zero give coefficients of zero, so each sample's gain follows
            // the curve with no smoothing.
            d->setAttackTime (0.0);
            d->setReleaseTime (0.0);
        }
    }

    // Gain change of the curve for a detector amplitude.
    float change (float detector) const { return CompressorEngine::staticCurve (engine.curve, toDb (detector)); }
};

// FP_NORMAL or FP_ZERO only. Subnormals, infinities and NaN all fail, which is what the
// long-silence test watches for.
bool isNormalOrZero (double v) { return std::fpclassify (v) == FP_ZERO || std::fpclassify (v) == FP_NORMAL; }
} // namespace

TEST (CompressorEngine, StereoLinkAndMidSideModes)
{
    struct Row
    {
        const char* what;
        int mode;
        float link, sideLeft, sideRight;
        bool midSide;                      // gains measured on mid and side, else on left and right
        float detectorFirst, detectorSecond;  // amplitude each measured component is compressed by
    };

    // Mode 0 is plain stereo; modes 1 to 4 work on mid and side; 5 and -1 are out of range. At
    // half link, the right detector hears 0.25 because it mixes its own silence with the left's
    // 0.5. Link values of 7 and -3 behave like 1 and 0, even though the setter stores them
    // unclamped.
    const Row rows[] = {
        { "stereo, full link, left only", 0, 1.0f, 0.5f, 0.0f, false, 0.5f, 0.5f },
        { "stereo, no link, left only", 0, 0.0f, 0.5f, 0.0f, false, 0.5f, 0.0f },
        { "stereo, no link, right only", 0, 0.0f, 0.0f, 0.5f, false, 0.0f, 0.5f },
        { "stereo, half link", 0, 0.5f, 0.5f, 0.0f, false, 0.5f, 0.25f },
        { "stereo, link clamped above 1", 0, 7.0f, 0.5f, 0.0f, false, 0.5f, 0.5f },
        { "stereo, link clamped below 0", 0, -3.0f, 0.5f, 0.0f, false, 0.5f, 0.0f },
        { "mid only hears no mid in pure side", 1, 1.0f, 0.5f, -0.5f, true, 0.0f, 0.0f },
        { "side only hears no side in pure mid", 2, 1.0f, 0.5f, 0.5f, true, 0.0f, 0.0f },
        { "mid only compresses the mid", 1, 1.0f, 0.5f, 0.5f, true, 0.5f, 0.0f },
        { "mid only without link hears the side", 1, 0.0f, 0.5f, -0.5f, true, 0.5f, 0.0f },
        { "mid to side", 3, 1.0f, 0.5f, 0.5f, true, 0.0f, 0.5f },
        { "side to mid", 4, 1.0f, 0.5f, -0.5f, true, 0.5f, 0.0f },
        { "mode 5 does nothing", 5, 1.0f, 0.5f, 0.5f, false, 0.0f, 0.0f },
        { "mode -1 does nothing", -1, 1.0f, 0.5f, 0.5f, false, 0.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        InstantEngine rig;
        rig.engine.setSideChainMode (row.mode);
        rig.engine.setChannelLink (row.link);

        // Left and right differ, so both the sum (0.7) and the difference (0.3) are non-zero. That
        // is needed to divide out the mid and side gains.
        const float inLeft = 0.5f, inRight = 0.2f;
        juce::AudioBuffer<float> main (2, blockSize), side (2, blockSize);
        fill (main, inLeft, inRight);
        fill (side, row.sideLeft, row.sideRight);
        rig.engine.process (main, side);

        // Input is constant and the detectors are instantaneous, so any sample of the block has
        // the same gain; the middle one is taken.
        const int i = blockSize / 2;
        const float outLeft = main.getSample (0, i), outRight = main.getSample (1, i);
        // In mid/side rows, (outL + outR) / (inL + inR) is the gain on the mid and (outL - outR) /
        // (inL - inR) the gain on the side. In stereo rows, each channel's gain is its own output
        // over input.
        const float first = row.midSide ? (outLeft + outRight) / (inLeft + inRight) : outLeft / inLeft;
        const float second = row.midSide ? (outLeft - outRight) / (inLeft - inRight) : outRight / inRight;

        // A detector amplitude of 0 in the table means the component is left alone, so its
        // expected change is exactly 0 dB and its gain is 1.
        const float changeFirst = row.detectorFirst > 0.0f ? rig.change (row.detectorFirst) : 0.0f;
        const float changeSecond = row.detectorSecond > 0.0f ? rig.change (row.detectorSecond) : 0.0f;
        EXPECT_NEAR (first, fromDb (changeFirst), 2.0e-4f) << row.what;
        EXPECT_NEAR (second, fromDb (changeSecond), 2.0e-4f) << row.what;

        // Out-of-range modes process nothing and publish no reduction on any of the three meters.
        const bool validMode = row.mode >= 0 && row.mode <= 4;
        if (! validMode)
        {
            EXPECT_EQ (rig.engine.gainReduction.load(), 0.0f) << row.what;
            EXPECT_EQ (rig.engine.gainReductionLeft.load(), 0.0f) << row.what;
            EXPECT_EQ (rig.engine.gainReductionRight.load(), 0.0f) << row.what;
        }
        else if (row.mode == 0)
        {
            // In stereo mode, each channel publishes its own change, and the overall meter shows
            // the deeper of the two.
            EXPECT_NEAR (rig.engine.gainReductionLeft.load(), changeFirst, 1.0e-3f) << row.what;
            EXPECT_NEAR (rig.engine.gainReductionRight.load(), changeSecond, 1.0e-3f) << row.what;
            EXPECT_NEAR (rig.engine.gainReduction.load(), std::min (changeFirst, changeSecond), 1.0e-3f) << row.what;
        }
        else
        {
            // Mid/side modes publish a single value: the deeper of the mid and side changes,
            // copied to both channel meters.
            const float change = std::min (changeFirst, changeSecond);
            EXPECT_NEAR (rig.engine.gainReduction.load(), change, 1.0e-3f) << row.what;
            EXPECT_EQ (rig.engine.gainReductionLeft.load(), rig.engine.gainReduction.load()) << row.what;
            EXPECT_EQ (rig.engine.gainReductionRight.load(), rig.engine.gainReduction.load()) << row.what;
        }
    }
}

TEST (CompressorEngine, StereoGainsComeFromTheGainComputer)
{
    // The engine's two detectors against the gain computer run one at a time on the same
    // detector signals; the make-up (automatic plus manual) is added before the exponential.
    InstantEngine rig, reference;
    // Both engines get identical settings. rig runs the full process, while reference only feeds
    // its detectors through computeGain.
    for (auto* e : { &rig.engine, &reference.engine })
    {
        e->setChannelLink (0.0f);
        e->setAutoMakeUp (true);
        e->setMakeUpGain (2.5f);
        // Only the left attack and the right release are changed, so the two detectors run with
        // different timing and the comparison is not symmetric.
        e->detectorLeft->setAttackTime (0.003);
        e->detectorRight->setReleaseTime (0.02);
    }

    juce::AudioBuffer<float> main (2, blockSize), side (2, blockSize);
    for (int block = 0; block < 4; ++block)
    {
        std::vector<float> left (blockSize), right (blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            const float t = (float) (block * blockSize + i);
            left[i] = 0.8f * std::sin (t * 0.01f);
            right[i] = 0.3f * std::sin (t * 0.023f + 1.0f);
            // Main is held at 1, so each output sample equals the gain the engine applied.
            main.setSample (0, i, 1.0f);
            main.setSample (1, i, 1.0f);
            side.setSample (0, i, left[i]);
            side.setSample (1, i, right[i]);
        }
        rig.engine.process (main, side);

        // computeGain takes rectified detector samples and overwrites them in place with the
        // change in dB, as the engine's process would do with its own copy.
        for (auto& v : left) v = std::abs (v);
        for (auto& v : right) v = std::abs (v);
        const auto l = CompressorEngine::computeGain (*reference.engine.detectorLeft, left.data(), blockSize);
        const auto r = CompressorEngine::computeGain (*reference.engine.detectorRight, right.data(), blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            // The expected gain converts the change, the automatic make-up and the manual 2.5 dB
            // together. The manual make-up is added in dB, not applied as a separate linear
            // factor.
            const float expectedLeft = CompressorEngine::decibelsToGain (left[i] + l.makeUp + 2.5f);
            const float expectedRight = CompressorEngine::decibelsToGain (right[i] + r.makeUp + 2.5f);
            ASSERT_NEAR (main.getSample (0, i) / expectedLeft, 1.0f, 1.0e-5f) << block << ":" << i;
            ASSERT_NEAR (main.getSample (1, i) / expectedRight, 1.0f, 1.0e-5f) << block << ":" << i;
        }
        // The published per-channel reduction must equal the deepest change of that block exactly.
        EXPECT_EQ (rig.engine.gainReductionLeft.load(), l.deepest);
        EXPECT_EQ (rig.engine.gainReductionRight.load(), r.deepest);
    }
}

TEST (CompressorEngine, SideChainLevelRampsOnceThenHolds)
{
    struct Row { float setLevel, startGain, endGain; };
    // This is 10^(-6/20), the linear gain of -6 dB.
    const float minus6 = 0.5011872f;
    // All rows run on one engine in order, so each row's start gain is the previous row's end
    // gain. The -100 dB rows check that the floor turns into a gain of exactly 0.
    const Row rows[] = {
        { 0.0f, 1.0f, 1.0f },        // unchanged at 0 dB: unscaled
        { -6.0f, 1.0f, minus6 },     // change: one linear ramp across the block
        { -6.0f, minus6, minus6 },   // then the constant gain
        { -100.0f, minus6, 0.0f },   // the floor is silence
        { -100.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 1.0f },
    };

    CompressorEngine engine;
    engine.prepare ({ rate, (juce::uint32) blockSize, 2 });
    std::vector<float> seen;
    // The input tap copies side-chain channel 1 after the level has been applied, so the ramp can
    // be read sample by sample.
    engine.inputTap = [&seen] (juce::AudioBuffer<float>&, juce::AudioBuffer<float>& side)
    {
        seen.assign (side.getReadPointer (1), side.getReadPointer (1) + side.getNumSamples());
    };

    for (const auto& row : rows)
    {
        engine.setSideChainLevel (row.setLevel);
        juce::AudioBuffer<float> main (2, blockSize), side (2, blockSize);
        fill (main, 0.0f, 0.0f);
        fill (side, 1.0f, 1.0f);
        engine.process (main, side);

        ASSERT_EQ ((int) seen.size(), blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            // The ramp is start + (end - start)·i / blockSize, so it stops one step short of the
            // end gain; the next block holds it. For example, in row two, sample 128 expects 1 +
            // (0.5011872 - 1)·0.5 ≈ 0.7506.
            const float expected = row.startGain + (row.endGain - row.startGain) * (float) i / (float) blockSize;
            ASSERT_NEAR (seen[(size_t) i], expected, 1.0e-5f) << row.setLevel << " dB, sample " << i;
        }
        // The engine records the level it ramped to. The next block compares against it and only
        // ramps again if the setting has changed.
        EXPECT_EQ (engine.appliedSideChainLevel, row.setLevel);
    }
}

TEST (CompressorEngine, TapsSeeTheBlockAtTheirPoints)
{
    InstantEngine rig;
    auto& engine = rig.engine;
    // The low-pass at 1 kHz is switched on, so the side chain after filtering must differ from
    // what the input tap saw.
    engine.setDetectorLowPass (1000.0);
    engine.setSideChainLevel (-6.0f);
    juce::AudioBuffer<float> main (2, blockSize), side (2, blockSize);
    fill (main, 0.5f, 0.5f);
    fill (side, 0.5f, 0.5f);
    // The ramp to -6 dB takes up this whole first block, so in the second block the side chain is
    // a steady 0.5·0.5011872.
    engine.process (main, side);  // the level ramp happens here

    fill (main, 0.5f, 0.5f);
    fill (side, 0.5f, 0.5f);
    // The starting values are chosen so that each check below fails if its tap never ran.
    float tapSide = -1.0f, tapMain = -1.0f, tapReduction = 1.0f;
    engine.inputTap = [&] (juce::AudioBuffer<float>& m, juce::AudioBuffer<float>& s)
    {
        tapSide = s.getSample (0, 0);
        tapMain = m.getSample (0, 0);
    };
    engine.outputTap = [&] (juce::AudioBuffer<float>& m, juce::AudioBuffer<float>&)
    {
        // Stores the output tap's first main sample minus the input tap's one. The result is
        // negative when the main signal was turned down in between.
        tapMain = m.getSample (0, 0) - tapMain;
        tapReduction = engine.gainReductionLeft.load();
    };
    engine.process (main, side);

    EXPECT_NEAR (tapSide, 0.5f * 0.5011872f, 1.0e-6f);  // level applied, not yet filtered
    EXPECT_NE (side.getSample (0, 0), tapSide);         // the filter ran after the input tap
    EXPECT_LT (tapMain, -0.1f);                         // the output tap sees the compressed main
    EXPECT_LT (tapReduction, -1.0f);                    // and the published gain reduction
    EXPECT_EQ (tapReduction, engine.gainReductionLeft.load());
}

TEST (CompressorEngine, AuditionPutsTheDetectorSignalOutAfterTheOutputTap)
{
    // In every side-chain mode: the output tap still sees the compressed block, the output is
    // the side chain as the detector got it, and switching audition off gives the compressed
    // signal again.
    for (int mode : { 0, 1, 2, 3, 4 })
    {
        InstantEngine rig;
        auto& engine = rig.engine;
        engine.setSideChainMode (mode);
        juce::AudioBuffer<float> main (2, blockSize), side (2, blockSize);
        // Every run refills both buffers, because process overwrites main and filters the side
        // chain in place.
        const auto run = [&]
        {
            fill (main, 0.5f, 0.25f);
            fill (side, 0.8f, 0.4f);
            engine.process (main, side);
        };
        run();
        const juce::AudioBuffer<float> compressed (main);
        // The compression must be clear: the left output falls below 0.4 from an input of 0.5.
        ASSERT_LT (std::abs (compressed.getSample (0, blockSize - 1)), 0.4f) << mode;

        engine.audition = true;
        float tapMain = 0.0f;
        engine.outputTap = [&] (juce::AudioBuffer<float>& m, juce::AudioBuffer<float>&) { tapMain = m.getSample (0, blockSize - 1); };
        run();
        EXPECT_NEAR (tapMain, compressed.getSample (0, blockSize - 1), 1.0e-6f) << mode;
        // With audition on, the main output is the side-chain buffer exactly, in every channel and
        // sample.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (main.getSample (c, i), side.getSample (c, i)) << mode << " " << c << " " << i;
        // In every mode, the auditioned signal is the raw left and right side chain, 0.8 and 0.4.
        // At the default level and filter settings, nothing changes it on the way.
        EXPECT_EQ (main.getSample (0, 0), 0.8f) << mode;
        EXPECT_EQ (main.getSample (1, 0), 0.4f) << mode;

        engine.audition = false;
        // Times are zero, so nothing carries over from the audition block, and the output matches
        // the first run again.
        run();
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (main.getSample (c, blockSize - 1), compressed.getSample (c, blockSize - 1), 1.0e-6f) << mode << " " << c;
    }
}

TEST (CompressorEngine, DetectorFiltersSwitchOffAtTheEndsAndRestartFromSilence)
{
    struct Row { double highPass, lowPass, storedHigh, storedLow; bool filtered; };
    // 20 Hz for the high-pass and 20 kHz for the low-pass mean off. Values outside that range are
    // clamped to those ends and so are off too. Only settings strictly inside the range filter.
    const Row rows[] = {
        { 20.0, 20000.0, 20.0, 20000.0, false },
        { 0.0, 30000.0, 20.0, 20000.0, false },   // out of range: clamped to the ends, off
        { 60.0, 20000.0, 60.0, 20000.0, true },
        { 20.0, 1060.0, 20.0, 1060.0, true },
        { 60.0, 1060.0, 60.0, 1060.0, true },
        { 10.0, 25000.0, 20.0, 20000.0, false },
    };

    for (const auto& row : rows)
    {
        CompressorEngine engine;
        engine.prepare ({ rate, (juce::uint32) blockSize, 2 });
        engine.setDetectorHighPass (row.highPass);
        engine.setDetectorLowPass (row.lowPass);
        EXPECT_EQ (engine.highPassFrequency, row.storedHigh);
        EXPECT_EQ (engine.lowPassFrequency, row.storedLow);

        // The same filters run one after the other, from fresh history, as the reference.
        DetectorFilter high, low;
        high.setSampleRate (rate);
        low.setSampleRate (rate);
        high.designHighPass (row.storedHigh);
        low.designLowPass (row.storedLow);

        juce::AudioBuffer<float> main (2, blockSize), side (2, blockSize), expected (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            side.setSample (0, i, 0.3f + 0.5f * std::sin (i * 0.3f));
            side.setSample (1, i, -0.2f + 0.4f * std::sin (i * 0.07f));
        }
        expected.makeCopyOf (side);
        // The reference applies each filter only when it is strictly inside the range, high-pass
        // first and then low-pass, to match the engine.
        if (row.storedHigh > 20.0)
            high.process (expected, blockSize);
        if (row.storedLow < 20000.0)
            low.process (expected, blockSize);

        // An unfiltered copy, so that rows with both filters off can be checked for bit-exact
        // pass-through.
        juce::AudioBuffer<float> input;
        input.makeCopyOf (side);
        fill (main, 0.1f, 0.1f);
        engine.process (main, side);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_NEAR (side.getSample (c, i), expected.getSample (c, i), 1.0e-6f) << row.highPass << "/" << row.lowPass;
                if (! row.filtered)
                {
                    // When no filter is on, the side chain must not be touched at all; a tolerance
                    // is not enough.
                    ASSERT_EQ (side.getSample (c, i), input.getSample (c, i));
                }
            }
    }
}

TEST (CompressorEngine, FilterSwitchedOnAgainStartsFromZeroHistory)
{
    CompressorEngine engine;
    engine.prepare ({ rate, (juce::uint32) blockSize, 2 });
    engine.setDetectorHighPass (200.0);

    juce::AudioBuffer<float> main (2, blockSize), side (2, blockSize);
    fill (main, 0.1f, 0.1f);
    fill (side, 0.7f, -0.4f);
    engine.process (main, side);
    // After a block of a steady signal, the high-pass output history is no longer zero.
    ASSERT_NE (engine.highPass.y1[0], 0.0);

    engine.setDetectorHighPass (0.0);  // off: history cleared, coefficients kept
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (engine.highPass.x1[c], 0.0);
        EXPECT_EQ (engine.highPass.x2[c], 0.0);
        EXPECT_EQ (engine.highPass.y1[c], 0.0);
        EXPECT_EQ (engine.highPass.y2[c], 0.0);
    }
    // Switching off keeps the designed coefficients, so switching on again at the same frequency
    // only clears the history.
    EXPECT_NE (engine.highPass.b1, 0.0);

    engine.setDetectorHighPass (200.0);
    fill (side, 0.7f, -0.4f);
    engine.process (main, side);
    // With zero history, the first biquad output is just b0 times the input sample. Input of 0.7
    // must give b0·0.7, and any old history would show up here.
    EXPECT_NEAR (side.getSample (0, 0), engine.highPass.b0 * 0.7, 1.0e-6);
    EXPECT_NEAR (side.getSample (1, 0), engine.highPass.b0 * -0.4, 1.0e-6);
}

TEST (CompressorEngine, SettersClampOnlyWhereTheyShould)
{
    CompressorEngine engine;

    // Each row sets one value and reads it back at once. Some setters clamp, such as knee width
    // (minimum 0.0625), range (0 to 72), knee depth and slope (0 to 1) and the filter frequencies
    // (20 Hz to 20 kHz). Others store the raw value, such as ratio, threshold, link, mode and
    // make-up.
    struct Row { const char* what; std::function<void()> set; std::function<double()> get; double expected; };
    const Row rows[] = {
        { "knee width 0", [&] { engine.setKneeWidth (0.0f); }, [&] { return (double) engine.curve.kneeWidth.load(); }, 0.0625 },
        { "knee width -3", [&] { engine.setKneeWidth (-3.0f); }, [&] { return (double) engine.curve.kneeWidth.load(); }, 0.0625 },
        { "knee width 12", [&] { engine.setKneeWidth (12.0f); }, [&] { return (double) engine.curve.kneeWidth.load(); }, 12.0 },
        { "range 100", [&] { engine.setRange (100.0f); }, [&] { return (double) engine.curve.range.load(); }, 72.0 },
        { "range -5", [&] { engine.setRange (-5.0f); }, [&] { return (double) engine.curve.range.load(); }, 0.0 },
        { "depth -1", [&] { engine.setKneeDepth (-1.0f); }, [&] { return (double) engine.curve.kneeDepth.load(); }, 0.0 },
        { "depth 2", [&] { engine.setKneeDepth (2.0f); }, [&] { return (double) engine.curve.kneeDepth.load(); }, 1.0 },
        { "slope 1.5", [&] { engine.setKneeSlope (1.5f); }, [&] { return (double) engine.curve.kneeSlope.load(); }, 1.0 },
        { "slope -0.5", [&] { engine.setKneeSlope (-0.5f); }, [&] { return (double) engine.curve.kneeSlope.load(); }, 0.0 },
        { "ratio below 1 kept", [&] { engine.setRatio (0.5f); }, [&] { return (double) engine.curve.ratio.load(); }, 0.5 },
        { "threshold kept", [&] { engine.setThreshold (-200.0f); }, [&] { return (double) engine.curve.threshold.load(); }, -200.0 },
        { "link kept unclamped", [&] { engine.setChannelLink (3.0f); }, [&] { return (double) engine.channelLink.load(); }, 3.0 },
        { "mode kept", [&] { engine.setSideChainMode (9); }, [&] { return (double) engine.sideChainMode.load(); }, 9.0 },
        { "high-pass below range", [&] { engine.setDetectorHighPass (5.0); }, [&] { return engine.highPassFrequency; }, 20.0 },
        { "high-pass above range", [&] { engine.setDetectorHighPass (30000.0); }, [&] { return engine.highPassFrequency; }, 20000.0 },
        { "low-pass below range", [&] { engine.setDetectorLowPass (1.0); }, [&] { return engine.lowPassFrequency; }, 20.0 },
        { "make-up kept", [&] { engine.setMakeUpGain (-40.0f); }, [&] { return (double) engine.makeUpGain; }, -40.0 },
    };

    for (const auto& row : rows)
    {
        row.set();
        EXPECT_DOUBLE_EQ (row.get(), row.expected) << row.what;
    }
}

TEST (CompressorEngine, CurveSettersRebuildThePointTable)
{
    CompressorEngine engine;
    engine.setThreshold (-30.0f);
    // The point table follows each setter at once. X1 sits at the threshold, and X2 sits one knee
    // width above it: -30 + 10 = -20.
    EXPECT_FLOAT_EQ (engine.curve.points[KneeCurve::X1], -30.0f);
    engine.setKneeWidth (10.0f);
    EXPECT_FLOAT_EQ (engine.curve.points[KneeCurve::X2], -20.0f);
    engine.setRatio (4.0f);
    // M2 is 1 / ratio, so a ratio of 4 gives 0.25.
    EXPECT_FLOAT_EQ (engine.curve.points[KneeCurve::M2], 0.25f);
    engine.setLimiter (true);
    // The limiter sets M2 to 0.001. Switching the limiter off works it out from the stored ratio
    // again, giving 0.25.
    EXPECT_FLOAT_EQ (engine.curve.points[KneeCurve::M2], 0.001f);
    engine.setLimiter (false);
    EXPECT_FLOAT_EQ (engine.curve.points[KneeCurve::M2], 0.25f);
}

TEST (CompressorEngine, ConstructionDefaults)
{
    CompressorEngine engine;
    EXPECT_EQ (engine.sideChainMode.load(), 0);
    EXPECT_EQ (engine.channelLink.load(), 1.0f);
    // The sample rate is -1 until prepare is called.
    EXPECT_EQ (engine.spec.sampleRate, -1.0);
    // The high-pass starts with b0 = 1 and history for two channels.
    EXPECT_EQ (engine.highPass.b0, 1.0);
    EXPECT_EQ (engine.highPass.x1.size(), 2);
    // Each detector holds a pointer back to the engine that owns it.
    EXPECT_EQ (engine.detectorLeft->engine, &engine);
    EXPECT_EQ (engine.detectorRight->engine, &engine);
    EXPECT_FALSE (engine.audition.load());
}

TEST (CompressorEngine, EmptyBlockChangesNothing)
{
    InstantEngine rig;
    auto& engine = rig.engine;
    engine.setAutoMakeUp (true);
    engine.detectorLeft->setAutoAttack (true);
    engine.detectorRight->setAutoRelease (true);

    juce::AudioBuffer<float> main (2, blockSize), side (2, blockSize);
    fill (main, 0.5f, 0.5f);
    fill (side, 0.5f, 0.5f);
    engine.process (main, side);
    const float reduction = engine.gainReduction.load();
    const double attack = engine.detectorLeft->attackTime, release = engine.detectorRight->releaseTime;

    // The level is changed just before the empty block, to show that an empty block does not use
    // the new level.
    engine.setSideChainLevel (-12.0f);
    bool tapped = false;
    engine.inputTap = [&] (auto&, auto&) { tapped = true; };
    juce::AudioBuffer<float> emptyMain (2, 0), emptySide (2, 0);
    // A block of zero samples returns before the taps, the level ramp and the detectors. The
    // applied level stays at 0 dB, and the published reduction and the times stay as they were.
    engine.process (emptyMain, emptySide);

    EXPECT_FALSE (tapped);
    EXPECT_EQ (engine.appliedSideChainLevel, 0.0f);
    EXPECT_EQ (engine.gainReduction.load(), reduction);
    EXPECT_EQ (engine.detectorLeft->attackTime, attack);
    EXPECT_EQ (engine.detectorRight->releaseTime, release);
    EXPECT_TRUE (std::isfinite (engine.detectorLeft->makeUpState));
}

TEST (CompressorEngine, OnlyTheBlockLengthOfTheSideChainIsTouched)
{
    InstantEngine rig;
    rig.engine.setSideChainLevel (-6.0f);
    rig.engine.setDetectorHighPass (100.0);
    // Main is 100 samples and the side chain is 256, so the block length comes from main.
    juce::AudioBuffer<float> main (2, 100), side (2, blockSize);
    fill (main, 0.5f, 0.5f);
    fill (side, 0.5f, 0.5f);
    rig.engine.process (main, side);

    // Only the first 100 side-chain samples are scaled and filtered; the rest must stay exactly
    // 0.5. The engine's internal side-chain copy is sized to 100 as well.
    EXPECT_NE (side.getSample (0, 99), 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 100; i < blockSize; ++i)
            ASSERT_EQ (side.getSample (c, i), 0.5f);
    EXPECT_EQ (rig.engine.sideCopy.getNumSamples(), 100);
}

TEST (CompressorEngine, LongSilenceLeavesNoSubnormalOrNaN)
{
    // A low sample rate makes the detectors' envelopes and the filters decay within a short run:
    // at 1 kHz the 0.2 s envelopes pass through the subnormal range after about 140000 samples.
    struct Row { const char* what; int mode; bool automatic; };
    const Row rows[] = {
        { "stereo, fixed times", 0, false },
        { "stereo, automatic times", 0, true },
        { "mid to side, automatic times", 3, true },
    };

    for (const auto& row : rows)
    {
        CompressorEngine engine;
        const int n = 64;
        // A 1 kHz rate lets 200 seconds of signal fit in 200000 samples.
        engine.prepare ({ 1000.0, (juce::uint32) n, 2 });
        engine.setThreshold (-30.0f);
        engine.setAutoMakeUp (true);
        engine.setSideChainMode (row.mode);
        // A band of 30 to 300 Hz keeps both detector filters switched on.
        engine.setDetectorHighPass (30.0);
        engine.setDetectorLowPass (300.0);
        for (auto* d : { engine.detectorLeft.get(), engine.detectorRight.get() })
        {
            d->setReleaseTime (0.02);
            d->setAutoAttack (row.automatic);
            d->setAutoRelease (row.automatic);
        }

        juce::AudioBuffer<float> main (2, n), side (2, n);
        // 100 Hz, inside the detector filters' pass band
        auto tone = [] (juce::AudioBuffer<float>& b, int start)
        {
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                // A step of 0.2π per sample is a 10-sample period, which is 100 Hz at this 1 kHz
                // rate.
                const float s = std::sin ((float) (start + i) * 0.2f * juce::MathConstants<float>::pi);
                b.setSample (0, i, 0.9f * s);
                b.setSample (1, i, 0.6f * s);
            }
        };
        // Checks every detector state value, every sample of both filters' history and every
        // output sample. All must be normal or exactly zero.
        auto healthy = [&engine] (const juce::AudioBuffer<float>& out)
        {
            for (auto* d : { engine.detectorLeft.get(), engine.detectorRight.get() })
                for (double v : { d->peakEnvelope, d->powerEnvelope, d->gainState, d->makeUpState,
                                  d->attackCoefficient, d->releaseCoefficient })
                    if (! isNormalOrZero (v))
                        return false;
            for (auto* f : { &engine.highPass, &engine.lowPass })
                for (auto* history : { &f->x1, &f->x2, &f->y1, &f->y2 })
                    for (double v : *history)
                        if (! isNormalOrZero (v))
                            return false;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    if (! isNormalOrZero (out.getSample (c, i)))
                        return false;
            return true;
        };

        for (int block = 0; block < 20; ++block)
        {
            // The main signal is held at ±0.9, so compression shows as a lower output.
            fill (main, 0.9f, -0.9f);
            tone (side, block * n);
            engine.process (main, side);
        }
        // The reduction must go past -1 dB before the silence starts, so there is a decay to
        // watch.
        ASSERT_LT (engine.gainReduction.load(), -1.0f) << row.what;

        // 200000 / 64 = 3125 blocks of 64 samples, which is about 200000 samples. That passes the
        // roughly 140000 samples after which the envelopes reach the subnormal range.
        for (int block = 0; block < 200000 / n; ++block)
        {
            main.clear();
            side.clear();
            for (int c = 0; c < 2; ++c)  // cleared buffers must still be processed as samples
                juce::FloatVectorOperations::fill (side.getWritePointer (c), 0.0f, n);
            engine.process (main, side);
            ASSERT_TRUE (healthy (main)) << row.what << ", block " << block;
        }
        // After the silence, the published reduction must have returned to about 0 dB.
        EXPECT_NEAR (engine.gainReduction.load(), 0.0f, 1.0e-3f) << row.what;

        // The compressor works as before when the programme returns.
        for (int block = 0; block < 20; ++block)
        {
            fill (main, 0.9f, -0.9f);
            tone (side, block * n);
            engine.process (main, side);
            ASSERT_TRUE (healthy (main)) << row.what;
        }
        EXPECT_LT (engine.gainReduction.load(), -1.0f) << row.what;
    }
}

TEST (CompressorEngine, MidSideWithoutReductionRebuildsTheMainSignal)
{
    InstantEngine rig;
    rig.engine.setSideChainMode (1);
    // Main has three channels and the side chain two. The third main channel is a constant 0.25
    // and must come through untouched.
    juce::AudioBuffer<float> main (3, blockSize), side (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        main.setSample (0, i, 0.6f * std::sin (i * 0.1f));
        main.setSample (1, i, 0.3f * std::sin (i * 0.17f));
        main.setSample (2, i, 0.25f);
    }
    fill (side, 0.001f, -0.001f);  // pure side: the mid detector hears nothing
    juce::AudioBuffer<float> input;
    input.makeCopyOf (main);
    rig.engine.process (main, side);

    // With no reduction, the mid/side encode and decode must give back every main sample within
    // 1e-7.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (main.getSample (c, i), input.getSample (c, i), 1.0e-7f) << c << ":" << i;
}

// The easy mode's engine (automatic attack, release and make-up) on a 1 kHz sine at 0.5, the
// side chain fed from the main signal. One sample that is not a finite number must not spoil
// the detectors: from the block after it on, the output and the published reduction match an
// engine that never saw it.
TEST (CompressorEngine, OneNonFiniteSampleSpoilsAtMostItsOwnBlock)
{
    struct Row { const char* what; float bad; bool vocalBand; };
    const Row rows[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), false },
        { "infinity", std::numeric_limits<float>::infinity(), false },
        { "-infinity", -std::numeric_limits<float>::infinity(), false },
        { "NaN, vocal band", std::numeric_limits<float>::quiet_NaN(), true },
        { "infinity, vocal band", std::numeric_limits<float>::infinity(), true },
    };

    // Both engines get identical setups, so any difference can only come from the non-finite
    // sample.
    const auto configure = [] (CompressorEngine& e, bool vocalBand) {
        e.prepare ({ rate, (juce::uint32) blockSize, 2 });
        e.setThreshold (-20.0f);
        e.setRatio (4.0f);
        e.setAutoMakeUp (true);
        for (auto* d : { e.detectorLeft.get(), e.detectorRight.get() })
        {
            d->setAutoAttack (true);
            d->setAutoRelease (true);
        }
        if (vocalBand)
        {
            e.setDetectorHighPass (150.0);
            e.setDetectorLowPass (5000.0);
        }
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        CompressorEngine spoilt, clean;
        configure (spoilt, row.vocalBand);
        configure (clean, row.vocalBand);

        // The bad sample arrives in block 100 of 200, leaving 99 blocks to see whether the engine
        // recovers.
        const int blocks = 200, badBlock = 100;
        juce::AudioBuffer<float> main (2, blockSize), side (2, blockSize), cleanMain (2, blockSize), cleanSide (2, blockSize);
        float peakAfter = 0.0f, cleanPeakAfter = 0.0f;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = (double) (b * blockSize + i) / rate;
                // A 1 kHz sine at 0.5, the same in both channels of all four buffers. The side
                // chain is the main signal.
                const auto v = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t));
                for (auto* buffer : { &main, &side, &cleanMain, &cleanSide })
                {
                    buffer->setSample (0, i, v);
                    buffer->setSample (1, i, v);
                }
            }
            // Only sample 17 of the left channel of the spoilt engine's main and side chain is
            // replaced.
            if (b == badBlock)
            {
                main.setSample (0, 17, row.bad);
                side.setSample (0, 17, row.bad);
            }

            spoilt.process (main, side);
            clean.process (cleanMain, cleanSide);

            // From the next block on, all detector state and filter history must be finite.
            if (b > badBlock)
            {
                for (auto* d : { spoilt.detectorLeft.get(), spoilt.detectorRight.get() })
                {
                    ASSERT_TRUE (std::isfinite (d->peakEnvelope) && std::isfinite (d->powerEnvelope)) << b;
                    ASSERT_TRUE (std::isfinite (d->gainState) && std::isfinite (d->makeUpState)) << b;
                    ASSERT_GT (d->attackTime, 0.0) << b;  // the envelopes restart; times of 0 follow every sample
                    ASSERT_GT (d->releaseTime, 0.0) << b;
                }
                for (auto* filter : { &spoilt.highPass, &spoilt.lowPass })
                    for (auto* history : { &filter->x1, &filter->x2, &filter->y1, &filter->y2 })
                        for (auto v : *history)
                            ASSERT_TRUE (std::isfinite (v)) << b;

                // Each block after the bad one must still show more than 0.5 dB of reduction, so
                // the engine keeps compressing.
                ASSERT_LT (spoilt.gainReduction.load(), -0.5f) << b;
                // Once the restarted envelopes have settled (0.2 s), the two engines agree.
                if (b > badBlock + 60)
                {
                    EXPECT_NEAR (spoilt.gainReduction.load(), clean.gainReduction.load(), 0.05f) << b;
                }
            }
            // The peak output over the last 20 blocks of each engine must agree within 0.005.
            if (b >= blocks - 20)
            {
                peakAfter = std::max (peakAfter, main.getMagnitude (0, 0, blockSize));
                cleanPeakAfter = std::max (cleanPeakAfter, cleanMain.getMagnitude (0, 0, blockSize));
            }
        }
        EXPECT_NEAR (peakAfter, cleanPeakAfter, 0.005f);
    }
}
