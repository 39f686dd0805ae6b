// The processor base through a small product of the tests' own: construction, the gain law,
// the change path, ramps, bypass crossfade, buses and the measurers and analysers it feeds.

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "tests/plugin_core/processor/TestProcessor.h"

namespace
{

using test::TestProcessor;

constexpr float zeroDbValue = 0.7408182f;

TEST(ProcessorBase, FreshProcessorHoldsDefaultsAndEqualStateSnapshots)
{
    TestProcessor p;

    EXPECT_EQ(p.getName(), "OV Sorvane");
    EXPECT_FLOAT_EQ(p.getPlain("in_level"), zeroDbValue);
    EXPECT_FLOAT_EQ(p.getPlain("out_level"), zeroDbValue);
    EXPECT_EQ(p.getPlain("bypass"), 0.0f);

    juce::StringArray ids;
    for (auto* parameter : p.getParameters())
        ids.add(dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter)->paramID);
    EXPECT_EQ(ids, juce::StringArray({ "in_level", "bypass", "out_level", "threshold", "mode" }));
    EXPECT_EQ(p.getBypassParameter(), p.parameters.getParameter("bypass"));

    // The editor values live in their own tree on the stub processor, not in the parameter list.
    EXPECT_EQ(p.otherParameters.state.getType().toString(), "otherState");
    EXPECT_NE(p.otherParameters.getParameter("maximum_db"), nullptr);
    EXPECT_EQ(p.parameters.getParameter("maximum_db"), nullptr);

    const auto& d = p.getDefaultState();
    EXPECT_EQ(d.getTagName(), "OV_Sorvane");
    EXPECT_EQ(d.getNumAttributes(), 6);
    EXPECT_EQ(d.getAttributeName(5), "uid");
    EXPECT_EQ(d.getStringAttribute("uid"), "{04C6D348-F041-D486-003F-DD970C58DE41}");
    EXPECT_NEAR(d.getDoubleAttribute("threshold"), p.parameters.getParameter("threshold")->getDefaultValue(), 1e-6);
    EXPECT_TRUE(p.stateA.isEquivalentTo(&d, false));
    EXPECT_TRUE(p.stateB.isEquivalentTo(&d, false));
    EXPECT_EQ(p.stateA.getTagName(), "OV_Sorvane");
    EXPECT_FALSE(p.bState);
    EXPECT_TRUE(p.isStateEqualTo(d));

    // Every parameter is marked; before the update runs, every ramp and its published target
    // already hold the parameter's converted default (unity gain at 0 dB for the levels).
    EXPECT_TRUE(p.isUpdatePending());
    EXPECT_EQ(p.parameterRamps.size(), 5u);
    const std::map<juce::String, float> expectedStart { { "in_level", 1.0f }, { "bypass", 0.0f },
                                                        { "out_level", 1.0f }, { "threshold", -18.0f },
                                                        { "mode", 0.0f } };
    for (const auto& entry : p.parameterRamps)
    {
        const auto expected = expectedStart.at(entry.first);
        EXPECT_NEAR(entry.second.ramp.getCurrentValue(), expected, 1e-5f) << entry.first;
        EXPECT_NEAR(entry.second.ramp.getTargetValue(), expected, 1e-5f) << entry.first;
        EXPECT_NEAR(entry.second.getTarget(), expected, 1e-5f) << entry.first;
    }
    EXPECT_TRUE(p.changes.empty());

    p.handleUpdateNowIfNeeded();
    EXPECT_EQ(p.changedIds(), (std::vector<juce::String> { "bypass", "in_level", "mode", "out_level", "threshold" }));
    EXPECT_FLOAT_EQ(p.parameterRamps.at("threshold").getTarget(), -18.0f);
}

TEST(ProcessorBase, GainLawTable)
{
    TestProcessor p;
    struct Case
    {
        const char* id;
        float value;
        float expected;
    };
    const Case cases[] = {
        { "in_level", 0.7408182f, 1.0f },
        { "out_level", 0.7408182f, 1.0f },
        { "in_level", 1.0f, 1.9952623f },
        { "out_level", 0.5f, 0.40443879f },
        { "in_level", 0.0f, 0.0f },
        { "in_level", -0.25f, 0.0f },
        { "out_level", 0.0049915f, 0.0f },   // just below -100 dB: silence
        { "out_level", 0.0049f, 0.0f },      // well below -100 dB
        { "out_level", 0.0050f, 1.0e-5f },   // just above -100 dB: a tiny gain, not silence
        { "threshold", -18.0f, -18.0f },     // other parameters pass unchanged
        { "bypass", 1.0f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(p.parameterValueToGain(c.id, c.value), c.expected, std::abs(c.expected) * 2.0e-6f + 1.0e-6f)
            << c.id << " " << c.value;

    EXPECT_GT(p.parameterValueToGain("out_level", 0.0050f), 0.0f);
}

TEST(ProcessorBase, RampLengthsFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        int bypassSteps;
        int parameterSteps;
    };
    for (const auto& c : { Case { 44100.0, 3307, 2205 }, Case { 48000.0, 3600, 2400 }, Case { 96000.0, 7200, 4800 } })
    {
        TestProcessor p;
        p.handleUpdateNowIfNeeded();
        p.prepareToPlay(c.rate, 512);
        EXPECT_EQ(p.prepareCalls, 1);
        EXPECT_EQ(p.bypassRamp.getCurrentValue(), 0.0f);

        auto bypass = p.bypassRamp;
        bypass.setTargetValue(1.0f);
        int steps = 0;
        while (bypass.isSmoothing())
        {
            bypass.getNextValue();
            ++steps;
        }
        EXPECT_EQ(steps, c.bypassSteps) << c.rate;

        // The ramp starts at the value set before preparation and moves only on a change.
        auto& outRamp = p.parameterRamps.at("out_level");
        EXPECT_FLOAT_EQ(outRamp.ramp.getCurrentValue(), 1.0f);
        p.setPlain("out_level", 1.0f);
        p.handleUpdateNowIfNeeded();
        p.pullRampTargets();
        auto ramp = outRamp.ramp;
        steps = 0;
        while (ramp.isSmoothing())
        {
            ramp.getNextValue();
            ++steps;
        }
        EXPECT_EQ(steps, c.parameterSteps) << c.rate;
        EXPECT_NEAR(ramp.getCurrentValue(), 1.9952623f, 1e-6f);
    }
}

TEST(ProcessorBase, ManyChangesCoalesceIntoOneUpdateWithTheLastValue)
{
    TestProcessor p;
    p.handleUpdateNowIfNeeded();
    p.changes.clear();

    p.setPlain("out_level", 0.2f);
    p.setPlain("out_level", 0.9f);
    p.setPlain("out_level", 1.0f);
    EXPECT_TRUE(p.isUpdatePending());
    // Nothing reaches the product before the update runs.
    EXPECT_TRUE(p.changes.empty());

    p.handleUpdateNowIfNeeded();
    ASSERT_EQ(p.changes.size(), 1u);
    EXPECT_EQ(p.changes[0].id, "out_level");
    EXPECT_NEAR(p.changes[0].value, 1.9952623f, 1e-6f);
    EXPECT_NEAR(p.stateA.getDoubleAttribute("out_level"), 1.0, 1e-7);

    // An ID without a ramp is ignored and triggers nothing.
    p.parameterChanged("no_such_parameter", 1.0f);
    EXPECT_FALSE(p.isUpdatePending());
}

TEST(ProcessorBase, ChangeIsRecordedInTheCurrentABElementOnly)
{
    TestProcessor p;
    p.handleUpdateNowIfNeeded();
    const juce::XmlElement stateABefore(p.stateA);

    p.bState = true;
    p.setPlain("threshold", 0.0f);
    p.handleUpdateNowIfNeeded();

    const auto expected = p.parameters.getParameter("threshold")->getValue();
    EXPECT_NEAR(p.stateB.getDoubleAttribute("threshold"), expected, 1e-7);
    EXPECT_TRUE(p.stateA.isEquivalentTo(&stateABefore, false));
}

TEST(ProcessorBase, BusLayoutRules)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        std::vector<Set> inputs, outputs;
        bool supported;
    };
    const Case cases[] = {
        { { Set::mono() }, { Set::mono() }, true },
        { { Set::stereo() }, { Set::stereo() }, true },
        { { Set::stereo(), Set::mono() }, { Set::stereo() }, true }, // other buses are not looked at
        { { Set::mono() }, { Set::stereo() }, false },
        { { Set::discreteChannels(4) }, { Set::stereo() }, false },
        { { Set::stereo() }, {}, false },
        { {}, { Set::stereo() }, false },
        { { Set::discreteChannels(4) }, { Set::discreteChannels(4) }, false },
    };
    TestProcessor p;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.addArray(c.inputs.data(), (int) c.inputs.size());
        layout.outputBuses.addArray(c.outputs.data(), (int) c.outputs.size());
        EXPECT_EQ(p.isBusesLayoutSupported(layout), c.supported)
            << c.inputs.size() << " inputs, " << c.outputs.size() << " outputs";
    }
}

TEST(ProcessorBase, BusesDependOnTheCreatingWrapper)
{
    {
        TestProcessor p;
        ASSERT_EQ(p.getBusCount(true), 2);
        EXPECT_EQ(p.getBus(true, 0)->getName(), "Stereo In");
        EXPECT_EQ(p.getBus(true, 1)->getName(), "Stereo Side-Chain");
        EXPECT_EQ(p.getTotalNumInputChannels(), 4);
        EXPECT_EQ(p.getBus(false, 0)->getName(), "Stereo Out");
    }
    {
        const auto previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST;
        TestProcessor p;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
        ASSERT_EQ(p.getBusCount(true), 1);
        EXPECT_EQ(p.getBus(true, 0)->getName(), "Stereo In/Side-Chain");
        EXPECT_EQ(p.getChannelCountOfBus(true, 0), 4);
        EXPECT_EQ(p.getChannelCountOfBus(false, 0), 2);
    }
}

// Runs `blocks` blocks of `blockSize` samples of a constant 0.5 through the processor and
// returns channel 0 of the output, concatenated.
std::vector<float> run(TestProcessor& p, int blocks, int blockSize, bool hostBypassedFirst = false)
{
    std::vector<float> out;
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        auto buffer = test::constantBuffer(4, blockSize, 0.5f);
        if (b == 0 && hostBypassedFirst)
            p.processBlockBypassed(buffer, midi);
        else
            p.processBlock(buffer, midi);
        for (int c = 1; c < 4; ++c)
            for (int i = 0; i < blockSize; ++i)
                EXPECT_EQ(buffer.getSample(c, i), buffer.getSample(0, i)) << "channels differ";
        out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
    }
    return out;
}

TEST(ProcessorBase, PreparationFadesFromTheDrySignalToTheEffect)
{
    TestProcessor p;
    p.handleUpdateNowIfNeeded();
    p.prepareToPlay(1000.0, 25); // bypass ramp: 75 steps

    const auto out = run(p, 4, 25);
    // The first block still sees the ramp at 0: the bypassed hook runs and the output is dry.
    EXPECT_EQ(p.bypassedBlocks, 1);
    EXPECT_EQ(p.processedBlocks, 3);
    for (int n = 0; n < 25; ++n)
        EXPECT_FLOAT_EQ(out[(size_t) n], 0.5f) << n;
    // Then the effect (negation) fades in, one step per sample, until it stands alone.
    for (int n = 25; n < 100; ++n)
    {
        const auto g = juce::jmin(1.0f, (float) (n + 1) / 75.0f);
        EXPECT_NEAR(out[(size_t) n], -0.5f * g + 0.5f * (1.0f - g), 1e-5f) << n;
    }
}

TEST(ProcessorBase, BlocksBeforeAnyMessageLoopPassUseTheDefaultGains)
{
    // A host may prepare and process before the message loop has run once.
    TestProcessor p;
    p.prepareToPlay(1000.0, 25);

    // No update has run: nothing dispatched, the construction's update still pending.
    EXPECT_TRUE(p.changes.empty());
    EXPECT_TRUE(p.isUpdatePending());
    EXPECT_NEAR(p.parameterRamps.at("in_level").getTarget(), 1.0f, 1e-5f);
    EXPECT_NEAR(p.parameterRamps.at("out_level").getTarget(), 1.0f, 1e-5f);

    const auto out = run(p, 4, 25);
    ASSERT_EQ(p.bypassedBlocks, 1);
    ASSERT_EQ(p.processedBlocks, 3);
    // Unity gains at both ends: the first block is the input itself, then the effect fades in
    // exactly as after an update.
    for (int n = 0; n < 25; ++n)
        EXPECT_NEAR(out[(size_t) n], 0.5f, 1e-5f) << n;
    for (int n = 25; n < 100; ++n)
    {
        const auto g = juce::jmin(1.0f, (float) (n + 1) / 75.0f);
        EXPECT_NEAR(out[(size_t) n], -0.5f * g + 0.5f * (1.0f - g), 1e-5f) << n;
    }
    EXPECT_TRUE(p.changes.empty());
}

TEST(ProcessorBase, PreparationStartsTheRampsAtValuesSetBeforeAnyUpdate)
{
    TestProcessor p;
    p.setPlain("out_level", 1.0f); // +6 dB, not yet seen by any update
    p.prepareToPlay(1000.0, 25);
    EXPECT_TRUE(p.changes.empty());

    const auto out = run(p, 1, 25);
    ASSERT_EQ(p.bypassedBlocks, 1);
    for (int n = 0; n < 25; ++n)
        EXPECT_NEAR(out[(size_t) n], 0.5f * 1.9952623f, 1e-5f) << n;
}

TEST(ProcessorBase, BypassCrossfadesToDryThenStopsProcessing)
{
    TestProcessor p;
    p.handleUpdateNowIfNeeded();
    p.prepareToPlay(1000.0, 50);
    run(p, 3, 50); // settle on the effect
    ASSERT_FLOAT_EQ(p.bypassRamp.getCurrentValue(), 1.0f);

    p.setPlain("bypass", 1.0f);
    p.processedBlocks = p.bypassedBlocks = 0;
    const auto out = run(p, 3, 50);

    // The first two blocks still run the effect and mix towards the dry signal over 75 steps.
    EXPECT_EQ(p.processedBlocks, 2);
    for (int n = 0; n < 100; ++n)
    {
        const auto g = juce::jmax(0.0f, 1.0f - (float) (n + 1) / 75.0f);
        EXPECT_NEAR(out[(size_t) n], -0.5f * g + 0.5f * (1.0f - g), 1e-5f) << n;
    }
    // Once settled at 0, only the bypassed hook runs and the block passes unmixed.
    EXPECT_EQ(p.bypassedBlocks, 1);
    for (int n = 100; n < 150; ++n)
        EXPECT_FLOAT_EQ(out[(size_t) n], 0.5f) << n;
}

TEST(ProcessorBase, HostBypassLastsOneBlock)
{
    TestProcessor p;
    p.handleUpdateNowIfNeeded();
    p.prepareToPlay(1000.0, 100);
    run(p, 2, 100);
    p.processedBlocks = p.bypassedBlocks = 0;

    run(p, 2, 100, true);
    EXPECT_EQ(p.bypassedBlocks, 1);
    EXPECT_EQ(p.processedBlocks, 1);
    EXPECT_FALSE(p.hostBypassed);
}

TEST(ProcessorBase, GainRampsMoveLinearlyOverFiftyMilliseconds)
{
    TestProcessor p;
    p.handleUpdateNowIfNeeded();
    p.prepareToPlay(1000.0, 40); // parameter ramps: 50 steps
    run(p, 3, 40);

    p.setPlain("out_level", 1.0f); // +6 dB
    p.handleUpdateNowIfNeeded();
    const auto out = run(p, 2, 40);
    const auto target = 1.9952623f;
    for (int n = 0; n < 80; ++n)
    {
        const auto gain = 1.0f + (target - 1.0f) * juce::jmin(1.0f, (float) (n + 1) / 50.0f);
        EXPECT_NEAR(out[(size_t) n], -0.5f * gain, 1e-5f) << n;
    }
}

TEST(ProcessorBase, MeasurersSeeDryAndOutputSignals)
{
    TestProcessor p;
    p.handleUpdateNowIfNeeded();
    p.setPlain("in_level", 1.0f); // +6 dB on the way in
    p.setPlain("out_level", 0.5f);
    p.handleUpdateNowIfNeeded();
    p.prepareToPlay(1000.0, 100);

    cmn::LevelMeasurer::Client in, out;
    p.inputMeasurer->addClient(&in);
    p.outputMeasurer->addClient(&out);
    run(p, 3, 100);

    const auto inGain = 1.9952623f, outGain = 0.40443879f;
    EXPECT_NEAR(in.takeHeldDb(0), 20.0f * std::log10(0.5f * inGain), 1e-3f);
    EXPECT_NEAR(out.takeHeldDb(0), 20.0f * std::log10(0.5f * inGain * outGain), 1e-3f);
    ASSERT_GT(in.heldDb[1], -100.0f);
    ASSERT_GT(out.heldDb[1], -100.0f);

    // Releasing returns every record of both measurers to its floor.
    p.releaseResources();
    EXPECT_EQ(p.releaseCalls, 1);
    EXPECT_EQ(in.takeHeldDb(1), -100.0f);
    EXPECT_EQ(out.takeHeldDb(1), -100.0f);
    p.inputMeasurer->removeClient(&in);
    p.outputMeasurer->removeClient(&out);
}

TEST(ProcessorBase, AnalyserSelectionFollowsTheFlags)
{
    TestProcessor p(3);
    p.prepareToPlay(48000.0, 256);
    ASSERT_NE(p.inputAnalyser, nullptr);
    ASSERT_NE(p.outputAnalyser, nullptr);
    auto* firstInput = p.inputAnalyser.get();

    // A selection of nothing creates nothing, and analysers made earlier stay.
    p.flags = 0;
    p.prepareToPlay(48000.0, 256);
    EXPECT_EQ(p.inputAnalyser.get(), firstInput);
    EXPECT_NE(p.outputAnalyser, nullptr);

    p.stopAnalysers();
    EXPECT_EQ(p.inputAnalyser, nullptr);
    EXPECT_EQ(p.outputAnalyser, nullptr);

    p.flags = 2;
    p.startAnalysers(false);
    EXPECT_EQ(p.inputAnalyser, nullptr);
    EXPECT_NE(p.outputAnalyser, nullptr);
    p.releaseResources();
    EXPECT_EQ(p.outputAnalyser, nullptr);
}

TEST(ProcessorBase, DryCopyIsAllocatedInPreparation)
{
    TestProcessor p;
    p.prepareToPlay(48000.0, 256);
    // Host blocks have four channels here, as many as the dry copy was given.
    const float* const storage = p.dryBuffer.getReadPointer(0);
    ASSERT_NE(storage, nullptr);
    for (int block : { 256, 25, 256, 1 })
    {
        run(p, 1, block);
        EXPECT_EQ(p.dryBuffer.getNumSamples(), block);
        EXPECT_EQ(p.dryBuffer.getReadPointer(0), storage) << block;
    }
}

TEST(ProcessorBase, BlocksDoNotWaitWhileTheAnalysersAreSwapped)
{
    TestProcessor p(3);
    p.prepareToPlay(48000.0, 256);
    juce::WaitableEvent done;
    bool finished = false;
    std::thread audio;
    {
        // Held here as startAnalysers and stopAnalysers hold it.
        const juce::ScopedLock held(p.analyserLock);
        audio = std::thread([&] { run(p, 4, 256); done.signal(); });
        finished = done.wait(30000);
    }
    audio.join();
    EXPECT_TRUE(finished);
}

TEST(ProcessorBase, ResetReachesTheProductHook)
{
    TestProcessor p;
    p.reset();
    EXPECT_EQ(p.resetCalls, 1);
}

} // namespace
