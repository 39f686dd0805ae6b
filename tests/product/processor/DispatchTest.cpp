/*
 * Tests how SorvaneProcessor passes parameter changes on to its normal and easy engines, which
 * sample rates it accepts, how its state hooks save the plot mask, and how preparation and
 * parameter changes share a lock. The ProcessorFixture helpers prepare, setPlain and runSine drive
 * the processor with plain parameter values, and each test checks the result by reading the
 * engines' fields directly. The tests that start threads only prove something when run under
 * ThreadSanitizer.
 */
#include "tests/product/processor/ProcessorFixture.h"
#include "tests/support/MessagePump.h"

#include <atomic>
#include <thread>

using namespace sorvane_test;

namespace
{
// Counts only the "USCC" messages the processor broadcasts and ignores every other message.
struct ActionRecorder : juce::ActionListener
{
    int count = 0;
    void actionListenerCallback(const juce::String& message) override { count += message == "USCC" ? 1 : 0; }
};
} // namespace

TEST_F(ProcessorFixture, NormalEngineSettingsFollowTheirParameters)
{
    prepare(48000.0);
    auto& e = *processor->normalEngine;
    // Each row sets a parameter in plain units and reads the engine field it should reach. The
    // rows show the conversions: a knee of 0 is stored as 0.0625, percentages are divided by 100
    // (80 gives 0.8), and milliseconds become seconds (500 gives 0.5). The last row checks that
    // sc_level also reaches the easy engine.
    struct Case { const char* id; float plain; std::function<float()> read; float expected; };
    const Case cases[] = {
        { "threshold", -30, [&] { return e.curve.threshold.load(); }, -30 },
        { "ratio", 8, [&] { return e.curve.ratio.load(); }, 8 },
        { "knee", 0, [&] { return e.curve.kneeWidth.load(); }, 0.0625f },
        { "knee", 12, [&] { return e.curve.kneeWidth.load(); }, 12 },
        { "knee_depth", 80, [&] { return e.curve.kneeDepth.load(); }, 0.8f },
        { "knee_slope", 20, [&] { return e.curve.kneeSlope.load(); }, 0.2f },
        { "knee_range", 40, [&] { return e.curve.range.load(); }, 40 },
        { "attack", 10, [&] { return (float) e.detectorRight->attackTime; }, 0.01f },
        { "release", 500, [&] { return (float) e.detectorLeft->releaseTime; }, 0.5f },
        { "make_up", 6, [&] { return e.makeUpGain; }, 6 },
        { "auto_makeup", 1, [&] { return e.autoMakeUp ? 1.0f : 0.0f; }, 1 },
        { "sc_processing", 3, [&] { return (float) e.sideChainMode.load(); }, 3 },
        { "sc_ch_link", 25, [&] { return e.channelLink.load(); }, 0.25f },
        { "sc_level", 6, [&] { return e.sideChainLevel.load(); }, 6 },
        { "sc_level", 6, [&] { return processor->easyEngine->sideChainLevel.load(); }, 6 },
    };
    // The rows run in order and their values stay set. The re-prepare check below relies on
    // threshold still being -30 and sc_level still being 6.
    for (const auto& c : cases)
    {
        setPlain(*processor, c.id, c.plain);
        EXPECT_NEAR(c.read(), c.expected, 1.0e-5f) << c.id << " = " << c.plain;
    }

    // Re-preparing re-applies the stored values rather than the engine defaults.
    processor->normalEngine->setThreshold(0.0f);
    // The threshold was written straight into the engine, so prepare can only restore -30 from the
    // stored parameter value.
    prepare(48000.0);
    EXPECT_FLOAT_EQ(e.curve.threshold.load(), -30.0f);
    EXPECT_FLOAT_EQ(e.sideChainLevel.load(), 6.0f);
}

TEST_F(ProcessorFixture, EasyEngineFollowsSensitivityAndVocalMode)
{
    prepare(48000.0);
    auto& easy = *processor->easyEngine;
    const float attackBefore = (float) easy.detectorLeft->attackTime;
    struct Case { float sens; float threshold; float ratio; };
    // The three points fit a straight line. For example, 25 gives a threshold of -60·0.25 = -15
    // and a ratio of 1 + 7·0.25 = 2.75.
    for (const Case& c : { Case { 25, -15, 2.75f }, Case { 0, 0, 1 }, Case { 100, -60, 8 } })
    {
        setPlain(*processor, "easy_sens", c.sens);
        EXPECT_NEAR(easy.curve.threshold.load(), c.threshold, 1.0e-4f) << c.sens;
        EXPECT_NEAR(easy.curve.ratio.load(), c.ratio, 1.0e-4f) << c.sens;
    }
    // Normal-engine-only parameters leave the easy engine alone.
    setPlain(*processor, "threshold", -40);
    setPlain(*processor, "attack", 100);
    // -60 is left over from the last case, where easy_sens was 100.
    EXPECT_NEAR(easy.curve.threshold.load(), -60.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ((float) easy.detectorLeft->attackTime, attackBefore);
    EXPECT_TRUE(easy.autoMakeUp);
    EXPECT_TRUE(easy.detectorLeft->autoAttack && easy.detectorRight->autoRelease);

    // Vocal mode turns the limiter on and narrows the filter band to 60–1060 Hz. Turning it off
    // restores 20–20000 Hz.
    setPlain(*processor, "easy_vocal", 1);
    EXPECT_TRUE(easy.curve.limiter.load());
    EXPECT_DOUBLE_EQ(easy.highPassFrequency, 60.0);
    EXPECT_DOUBLE_EQ(easy.lowPassFrequency, 1060.0);
    setPlain(*processor, "easy_vocal", 0);
    EXPECT_FALSE(easy.curve.limiter.load());
    EXPECT_DOUBLE_EQ(easy.highPassFrequency, 20.0);
    EXPECT_DOUBLE_EQ(easy.lowPassFrequency, 20000.0);
}

TEST_F(ProcessorFixture, EasyPowerResetsTheNewlyActiveEngineOnce)
{
    prepare(48000.0);
    processor->easyEngine->gainReduction = -7.0f;
    processor->normalEngine->gainReduction = -5.0f;
    // Switching to the easy engine clears only that engine's gain reduction. lastEasyMode records
    // the selection, and this is what stops a repeated selection from resetting the engine again.
    setPlain(*processor, "easy_power", 1);
    EXPECT_EQ(processor->lastEasyMode, 1);
    EXPECT_FLOAT_EQ(processor->easyEngine->gainReduction.load(), 0.0f);
    EXPECT_FLOAT_EQ(processor->normalEngine->gainReduction.load(), -5.0f);

    processor->easyEngine->gainReduction = -3.0f;
    processor->applyParameter("easy_power", 1.0f);  // same selection again: no reset
    EXPECT_FLOAT_EQ(processor->easyEngine->gainReduction.load(), -3.0f);
}

TEST_F(ProcessorFixture, ValueConversionAndSideChainMessage)
{
    // sc_level is in dB, so 6 dB gives 10^(6/20) ≈ 1.9953, and -120 gives exactly 0. in_level
    // 0.7408182 maps to unity gain, and threshold passes through unchanged.
    EXPECT_NEAR(processor->parameterValueToGain("sc_level", 6.0f), 1.9952623f, 1.0e-5f);
    EXPECT_FLOAT_EQ(processor->parameterValueToGain("sc_level", -120.0f), 0.0f);
    EXPECT_NEAR(processor->parameterValueToGain("in_level", 0.7408182f), 1.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ(processor->parameterValueToGain("threshold", -18.0f), -18.0f);

    // Let the construction's pending update (which re-sends every parameter) run first.
    processor->handleAsyncUpdate();
    sorvane_test::flushMessages(50);
    ActionRecorder recorder;
    processor->addActionListener(&recorder);
    // Both identical calls send a message: the count below expects exactly 2, which shows repeats
    // are not merged.
    processor->applyParameter("ext-side-chain", 0.0f);
    processor->applyParameter("ext-side-chain", 0.0f);
    prepare(32000.0);  // unsupported: nothing re-applied, no message
    // The messages arrive on the message thread, so they are only counted while the pump runs.
    pumpUntil([&] { return recorder.count >= 2; });
    EXPECT_EQ(recorder.count, 2);
    processor->removeActionListener(&recorder);
}

TEST_F(ProcessorFixture, SampleRateTable)
{
    struct Case { double rate; bool supported; };
    // Both rates below 44100 and above 192000 are rejected. An unsupported rate leaves prepared
    // false and creates no inputTap, and releaseResources clears prepared in every case.
    for (const Case& c : { Case { 32000, false }, Case { 44100, true }, Case { 96000, true }, Case { 192000, true }, Case { 200000, false } })
    {
        auto p = std::make_unique<SorvaneProcessor>();
        p->setRateAndBufferSizeDetails(c.rate, 256);
        p->prepareToPlay(c.rate, 256);
        EXPECT_EQ(p->sampleRateSupported.load(), c.supported) << c.rate;
        EXPECT_EQ(p->prepared.load(), c.supported) << c.rate;
        EXPECT_EQ((bool) p->normalEngine->inputTap, c.supported) << c.rate;
        p->releaseResources();
        EXPECT_FALSE(p->prepared.load());
    }
}

TEST_F(ProcessorFixture, UnsupportedRateSilencesTheWetPathOnly)
{
    struct Case { double rate; float mix; float expectedRatio; };
    // A rate of 0 means the processor is never prepared. Only the dry share reaches the output: a
    // 0.5-amplitude sine has an RMS of 0.5/√2 ≈ 0.354, so mix 50 expects about 0.177.
    const Case cases[] = { { 0, 100, 0.0f }, { 32000, 100, 0.0f }, { 32000, 50, 0.5f }, { 32000, 0, 1.0f } };
    for (const auto& c : cases)
    {
        processor = std::make_unique<SorvaneProcessor>();
        if (c.rate > 0)
            prepare(c.rate);
        setPlain(*processor, "dry_wet", c.mix);
        // A threshold of 10 keeps the sine below the point where compression starts.
        setPlain(*processor, "threshold", 10);  // no compression, so only the path matters
        // Settle the bypass ramp (it starts from the dry signal) and the parameter ramps.
        runSine(20, 0.5f);
        auto out = runSine(1, 0.5f);
        EXPECT_NEAR(rms(out, 0), 0.5f / std::sqrt(2.0f) * c.expectedRatio, 0.01f) << c.rate << " mix " << c.mix;
    }
}

TEST_F(ProcessorFixture, PrepareTwiceWithoutRelease)
{
    prepare(48000.0);
    runSine(4, 0.5f);
    // Prepares again with a different rate and block size, without calling releaseResources in
    // between.
    prepare(96000.0, 1024);
    auto out = runSine(40, 0.5f, 1000.0, 2, 1024);
    EXPECT_TRUE(processor->prepared.load());
    EXPECT_GT(rms(out, 0), 0.01f);
    // Besides producing some signal, every sample on both channels must be finite.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(out.getSample(c, i)));
}

TEST(ProcessorState, ThePlotMaskIsSavedOnTheHostsThreadWhileTheEditorChangesIt)
{
    // The editor writes the mask on the message thread; a host may save the state on any
    // thread at the same time (run under ThreadSanitizer).
    SorvaneProcessor processor;
    processor.showPlots = 0;
    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 };
    std::thread host([&] {
        while (! stop)
        {
            juce::XmlElement other("otherState");
            processor.saveStateHook(other);
            const auto saved = other.getIntAttribute("show.plots", -2);
            // The writer only stores values 0–15 (i & 15). -2 is the fallback used if the
            // attribute is missing.
            EXPECT_TRUE(saved >= 0 && saved < 16) << saved;
            ++saves;
        }
    });

    // Writes at least 1000 times, and keeps going until the host has saved at least 10 times, so
    // that writes and saves really overlap.
    for (int i = 0; i < 1000 || saves < 10; ++i)
        processor.showPlots = i & 15;
    // 9 is written before stop is set, so the save made after join must read "9".
    processor.showPlots = 9;
    stop = true;
    host.join();

    juce::XmlElement other("otherState");
    processor.saveStateHook(other);
    EXPECT_EQ(other.getStringAttribute("show.plots"), "9");
}

TEST(ProcessorState, ShowPlotsAttributeAndUndo)
{
    SorvaneProcessor processor;
    EXPECT_FALSE(processor.undoManager.canUndo());

    juce::XmlElement other("otherState");
    processor.saveStateHook(other);
    // A fresh processor's showPlots of -1 is saved as "-1".
    EXPECT_EQ(other.getStringAttribute("show.plots"), "-1");

    struct Case { const char* text; int expected; };
    // Only the leading integer is read ("-4x" gives -4), text with no number gives 0, and a
    // missing attribute gives -1.
    for (const Case& c : { Case { "13", 13 }, Case { "-4x", -4 }, Case { "abc", 0 } })
    {
        juce::XmlElement element("otherState");
        element.setAttribute("show.plots", c.text);
        processor.loadStateHook(element);
        EXPECT_EQ(processor.showPlots, c.expected) << c.text;
    }
    juce::XmlElement empty("otherState");
    processor.loadStateHook(empty);
    EXPECT_EQ(processor.showPlots, -1);

    EXPECT_EQ(processor.getPresetFileExtension(), ".ovsv_preset");
    EXPECT_TRUE(processor.getManualUrl().endsWith("doc/ov-sorvane-manual.pdf"));
    EXPECT_EQ(processor.getAnalyserFlags(), 35);
    EXPECT_EQ(processor.getLogoResourceId(), 1);
}

// The engines are prepared under the processor's lock, which the message thread holds while
// it sets their times: the two never run into each other (checked under ThreadSanitizer).
TEST_F(ProcessorFixture, PreparationHoldsTheLockTheParameterChangesTake)
{
    prepare(48000.0);
    std::atomic<bool> done { false };
    // Alternates between 96000 and 48000 twenty times. Since i = 19 is odd, the last preparation
    // is at 48000, which the checks below rely on.
    std::thread preparer([&] {
        for (int i = 0; i < 20; ++i)
            processor->handlePrepareToPlay(i % 2 == 0 ? 96000.0 : 48000.0, 512);
        done = true;
    });

    float attack = 1.0f;
    // Attack cycles through 1–100 ms and release is ten times the attack, so both detectors keep
    // changing while preparation runs.
    while (! done.load())
    {
        processor->applyParameter("attack", attack);
        processor->applyParameter("release", 10.0f * attack);
        attack = attack >= 100.0f ? 1.0f : attack + 1.0f;
    }
    preparer.join();

    // At 48000 Hz, a 10 ms attack gives a coefficient of exp(-1/480) ≈ 0.99792 on both detectors.
    processor->applyParameter("attack", 10.0f);
    for (auto* d : { processor->normalEngine->detectorLeft.get(), processor->normalEngine->detectorRight.get() })
    {
        EXPECT_EQ(d->sampleRate, 48000.0);
        EXPECT_NEAR(d->attackCoefficient, std::exp(-1.0 / (0.01 * 48000.0)), 1.0e-12);
    }
}
