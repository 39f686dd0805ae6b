#include "tests/product/processor/ProcessorFixture.h"

#include <functional>
#include <thread>

using namespace sorvane_test;

namespace
{
// Quiet programme on channels 0/1, a loud signal on channels 2/3; returns output RMS / input RMS.
float runWithLoudSideChannels(SorvaneProcessor& p, int blocks)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer(4, 512);
    double phase = 0.0;
    float ratio = 0.0f;
    for (int n = 0; n < blocks; ++n)
    {
        double ph = phase;
        for (int c = 0; c < 4; ++c)
        {
            ph = phase;
            fillSine(buffer, c, ph, 1000.0, 48000.0, c < 2 ? 0.01f : 1.0f);
        }
        phase = ph;
        const float in = rms(buffer, 0);
        p.processBlock(buffer, midi);
        ratio = rms(buffer, 0) / in;
    }
    return ratio;
}
} // namespace

TEST_F(ProcessorFixture, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set main; Set side; bool hasSide; Set out; bool supported; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true, Set::stereo(), true },
        { Set::stereo(), Set::disabled(), true, Set::stereo(), true },
        { Set::stereo(), Set::disabled(), false, Set::stereo(), true },
        { Set::discreteChannels(4), Set::disabled(), true, Set::stereo(), true },
        { Set::discreteChannels(4), Set::stereo(), true, Set::stereo(), false },
        { Set::mono(), Set::disabled(), true, Set::stereo(), false },
        { Set::stereo(), Set::mono(), true, Set::stereo(), false },
        { Set::stereo(), Set::stereo(), true, Set::mono(), false },
        { Set::disabled(), Set::stereo(), true, Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.main);
        if (c.hasSide)
            layout.inputBuses.add(c.side);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(processor->isBusesLayoutSupported(layout), c.supported)
            << c.main.getDescription() << " / " << c.side.getDescription() << " -> " << c.out.getDescription();
    }
    juce::AudioProcessor::BusesLayout noOutput;
    noOutput.inputBuses.add(Set::stereo());
    EXPECT_FALSE(processor->isBusesLayoutSupported(noOutput));
}

TEST_F(ProcessorFixture, SideChainRouting)
{
    struct Case { bool fourChannelMain; bool external; bool compressed; };
    const Case cases[] = { { false, false, false }, { false, true, true }, { true, false, false }, { true, true, true } };
    for (const auto& c : cases)
    {
        processor = std::make_unique<SorvaneProcessor>();
        if (c.fourChannelMain)
        {
            auto layout = processor->getBusesLayout();
            layout.inputBuses.getReference(0) = juce::AudioChannelSet::discreteChannels(4);
            layout.inputBuses.getReference(1) = juce::AudioChannelSet::disabled();
            ASSERT_TRUE(processor->setBusesLayout(layout));
        }
        prepare(48000.0);
        EXPECT_TRUE(processor->sideChainAvailable);
        setPlain(*processor, "threshold", -30);
        setPlain(*processor, "ratio", 10);
        setPlain(*processor, "knee", 0);
        setPlain(*processor, "ext-side-chain", c.external ? 1.0f : 0.0f);
        const float ratio = runWithLoudSideChannels(*processor, 40);
        if (c.compressed)
            EXPECT_LT(ratio, 0.1f) << "4ch " << c.fourChannelMain;
        else
            EXPECT_NEAR(ratio, 1.0f, 0.02f) << "4ch " << c.fourChannelMain << " ext " << c.external;
    }
}

TEST_F(ProcessorFixture, DryWetAndBypass)
{
    prepare(48000.0);
    setPlain(*processor, "threshold", 10);  // nothing is compressed: the wet path is the make-up gain
    setPlain(*processor, "make_up", 12);
    const float in = 0.25f / std::sqrt(2.0f);
    const float wetGain = std::pow(10.0f, 12.0f / 20.0f);

    struct Case { float mix; bool bypass; bool hostBypass; float expectedGain; };
    const Case cases[] = {
        { 100, false, false, wetGain },
        { 50, false, false, 0.5f * (wetGain + 1.0f) },
        { 0, false, false, 1.0f },
        { 100, true, false, 1.0f },
        { 50, true, false, 1.0f },
        { 100, false, true, 1.0f },
    };
    for (const auto& c : cases)
    {
        setPlain(*processor, "dry_wet", c.mix);
        setPlain(*processor, "bypass", c.bypass ? 1.0f : 0.0f);
        runSine(20, 0.25f);  // ramps settle (75 ms bypass, 50 ms parameters)
        juce::AudioBuffer<float> buffer(4, 512);
        double phase = 0.0;
        fillSine(buffer, 0, phase, 1000.0, 48000.0, 0.25f);
        buffer.copyFrom(1, 0, buffer, 0, 0, 512);
        if (c.hostBypass)
            processor->processBlockBypassed(buffer, midi);
        else
            processor->processBlock(buffer, midi);
        EXPECT_NEAR(rms(buffer, 0) / in, c.expectedGain, 0.02f) << "mix " << c.mix << " bypass " << c.bypass << " host " << c.hostBypass;
        EXPECT_NEAR(rms(buffer, 1), rms(buffer, 0), 1.0e-6f);
        EXPECT_FALSE(processor->hostBypassed);
    }
    // After a host-bypassed block the next one is processed normally.
    auto out = runSine(1, 0.25f);
    EXPECT_NEAR(rms(out, 0) / in, wetGain, 0.05f);
}

TEST_F(ProcessorFixture, BypassFadesToTheDrySignal)
{
    prepare(48000.0);
    setPlain(*processor, "threshold", 10);
    setPlain(*processor, "make_up", 12);
    runSine(20, 0.25f);
    setPlain(*processor, "bypass", 1);
    // 75 ms at 48 kHz is 3600 samples: the first block lies between the wet and the dry level.
    auto first = runSine(1, 0.25f);
    const float in = 0.25f / std::sqrt(2.0f);
    EXPECT_LT(rms(first, 0) / in, 3.9f);
    EXPECT_GT(rms(first, 0) / in, 1.1f);
}

TEST_F(ProcessorFixture, DryWetRampMovesOneStepPerSampleInBothChannels)
{
    prepare(48000.0);
    setPlain(*processor, "threshold", 10);
    setPlain(*processor, "make_up", 36);
    runSine(20, 0.01f);
    setPlain(*processor, "dry_wet", 0);
    juce::AudioBuffer<float> buffer(4, 512);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.01f, 512);
    processor->processBlock(buffer, midi);
    for (int i = 1; i < 512; ++i)
    {
        ASSERT_FLOAT_EQ(buffer.getSample(0, i), buffer.getSample(1, i));
        ASSERT_LT(buffer.getSample(0, i), buffer.getSample(0, i - 1));  // falls towards the dry level
    }
}

TEST_F(ProcessorFixture, BypassedProcessorNeverRunsAnUnpreparedEngine)
{
    // Never prepared: the engines have no sample rate. Bypassed blocks pass the signal through
    // without running them (an unprepared engine has nothing sized to process with).
    processor->handleAsyncUpdate();
    processor->setRateAndBufferSizeDetails(48000.0, 512);  // known to the host, never prepared
    setPlain(*processor, "bypass", 1);
    bool tapped = false;
    processor->normalEngine->inputTap = [&tapped](juce::AudioBuffer<float>&, juce::AudioBuffer<float>&) { tapped = true; };
    auto out = runSine(4, 0.25f);
    EXPECT_FALSE(tapped);
    EXPECT_NEAR(rms(out, 0), 0.25f / std::sqrt(2.0f), 0.01f);
}

TEST_F(ProcessorFixture, EmptyBlockTouchesNothing)
{
    prepare(48000.0);
    juce::AudioBuffer<float> empty(2, 0);
    processor->processBlock(empty, midi);
    EXPECT_EQ(processor->mainBuffer.getNumSamples(), 0);
}

TEST_F(ProcessorFixture, SteadySineSettlesOnTheStaticCurve)
{
    prepare(48000.0);
    setPlain(*processor, "knee", 6);
    struct Case { float threshold; float ratio; float amplitude; };
    for (const Case& c : { Case { -18, 4, 0.5f }, Case { -30, 10, 0.25f }, Case { -12, 2, 0.9f } })
    {
        setPlain(*processor, "threshold", c.threshold);
        setPlain(*processor, "ratio", c.ratio);
        auto out = runSine(200, c.amplitude);  // about two seconds
        const float inputDb = juce::Decibels::gainToDecibels(c.amplitude);
        const float expectedDb = inputDb + CompressorEngine::staticCurve(processor->normalEngine->curve, inputDb);
        const float outputDb = juce::Decibels::gainToDecibels(out.getMagnitude(0, 0, out.getNumSamples()));
        EXPECT_NEAR(outputDb, expectedDb, 0.5f) << c.threshold << " dB, " << c.ratio << ":1";
        EXPECT_LT(outputDb, inputDb - 3.0f);
    }
}

TEST_F(ProcessorFixture, SideChainMetersSeeTheSignalBeforeAndAfterTheEqualiser)
{
    prepare(48000.0);
    // A steep high pass well above the test tone: the equalised side chain is nearly silent.
    setPlain(*processor, "SC_Lo_type", 4);
    setPlain(*processor, "SC_Lo_slope", 2);
    setPlain(*processor, "SC_Lo_freq", 5000);
    setPlain(*processor, "SC_Lo_powered", 1);

    // The meters' blocks are measured here, by hand, once their threads have ended: both have
    // measured the same audio when they are compared.
    auto& input = *processor->scInputMeter;
    auto& output = *processor->scOutputMeter;
    ASSERT_TRUE(input.stopThread(30000));
    ASSERT_TRUE(output.stopThread(30000));

    // About two seconds of one unbroken tone: a jump in it would pass the high pass.
    juce::AudioBuffer<float> block(2, 512);
    double phase = 0.0;
    for (int n = 0; n < 200; ++n)
    {
        double ph = phase;
        for (int c = 0; c < 2; ++c)
        {
            ph = phase;
            fillSine(block, c, ph, 100.0, 48000.0, 0.5f);
        }
        phase = ph;
        processor->processBlock(block, midi);
        while (input.analyseNextBlock() || output.analyseNextBlock())
        {
        }
    }
    EXPECT_GT(input.getLevel(0), -12.0f);
    EXPECT_LT(output.getLevel(0), input.getLevel(0) - 30.0f);

    processor->releaseResources();
    EXPECT_FALSE(processor->prepared.load());
}

TEST_F(ProcessorFixture, BlockBuffersAreAllocatedInPreparation)
{
    prepare(48000.0, 512);
    // Both keep two channels, so the storage behind channel 0 moves only when reallocated.
    const float* const mainStorage = processor->mainBuffer.getReadPointer(0);
    const float* const sideStorage = processor->sideChainBuffer.getReadPointer(0);
    ASSERT_NE(mainStorage, nullptr);
    ASSERT_NE(sideStorage, nullptr);

    const float* dryStorage = nullptr;
    for (int block : { 512, 100, 512, 37, 1, 512 })
    {
        runSine(1, 0.5f, 1000.0, 2, block);
        EXPECT_EQ(processor->mainBuffer.getNumSamples(), block);
        EXPECT_EQ(processor->mainBuffer.getReadPointer(0), mainStorage) << block;
        EXPECT_EQ(processor->sideChainBuffer.getReadPointer(0), sideStorage) << block;
        // The dry copy takes its two working channels in the first block.
        if (dryStorage == nullptr)
            dryStorage = processor->dryBuffer.getReadPointer(0);
        EXPECT_EQ(processor->dryBuffer.getReadPointer(0), dryStorage) << block;
    }

    // A host that sends more than it announced still gets processed.
    const auto out = runSine(4, 0.5f, 1000.0, 2, 1024);
    EXPECT_EQ(processor->mainBuffer.getNumSamples(), 1024);
    EXPECT_GT(rms(out, 0), 0.01f);
}

namespace
{
// Holds `lock` on this thread, as the display does, while `block` runs on another thread;
// true when `block` finished without waiting for the lock.
bool runsWhileHeld(juce::CriticalSection& lock, const std::function<void()>& block)
{
    juce::WaitableEvent done;
    bool finished = false;
    std::thread audio;
    {
        const juce::ScopedLock held(lock);
        audio = std::thread([&] { block(); done.signal(); });
        finished = done.wait(30000);
    }
    audio.join();
    return finished;
}
} // namespace

TEST_F(ProcessorFixture, BlocksDoNotWaitForLocksTheDisplayHolds)
{
    prepare(48000.0);
    runSine(2, 0.5f);
    struct Case { const char* name; juce::CriticalSection& lock; };
    for (const Case& c : { Case { "analysers", processor->analyserLock }, Case { "gain-reduction meter", processor->grMeter->meterLock } })
        EXPECT_TRUE(runsWhileHeld(c.lock, [&] { runSine(4, 0.5f); })) << c.name;
}

TEST_F(ProcessorFixture, GainReductionMeterKeepsTheDeepestReductionOfBlocksItMissed)
{
    // Two identical processors take the same blocks; the display holds the second one's meter
    // lock for all but the last.
    auto reference = std::make_unique<SorvaneProcessor>();
    for (auto* p : { processor.get(), reference.get() })
    {
        p->setRateAndBufferSizeDetails(48000.0, 512);
        p->prepareToPlay(48000.0, 512);
        setPlain(*p, "threshold", -30.0f);
        setPlain(*p, "ratio", 10.0f);
    }

    std::swap(processor, reference);
    runSine(19, 0.5f);
    runSine(1, 0.5f);
    std::swap(processor, reference);
    ASSERT_TRUE(runsWhileHeld(processor->grMeter->meterLock, [&] { runSine(19, 0.5f); }));
    runSine(1, 0.5f);

    mtr::MeterSnapshot missed, seen;
    processor->grMeter->readState(missed);
    reference->grMeter->readState(seen);
    ASSERT_LT(seen.peakHold[0], -3.0f);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_FLOAT_EQ(missed.peakHold[channel], seen.peakHold[channel]) << channel;
}

TEST_F(ProcessorFixture, AuditionPutsTheSideChainOutAndOffGivesTheCompressedSignalAgain)
{
    prepare(48000.0);
    EXPECT_FALSE(processor->isAuditioning());
    setPlain(*processor, "threshold", -30);
    setPlain(*processor, "ratio", 10);
    setPlain(*processor, "easy_sens", 100);
    setPlain(*processor, "sc_level", -12);
    // Half dry: auditioning still puts out the side chain alone.
    setPlain(*processor, "dry_wet", 50);
    const float inputDb = juce::Decibels::gainToDecibels(0.5f);
    const auto peakDb = [](const juce::AudioBuffer<float>& b, int channel) {
        return juce::Decibels::gainToDecibels(b.getMagnitude(channel, 0, b.getNumSamples()));
    };

    // Both engines: the normal one, then the easy one.
    for (float easy : { 0.0f, 1.0f })
    {
        setPlain(*processor, "easy_power", easy);
        const auto compressed = runSine(300, 0.5f);
        const float compressedDb = peakDb(compressed, 0);
        // Far enough from the side chain's level below to tell the two apart.
        ASSERT_GT(std::abs(compressedDb - (inputDb - 12.0f)), 2.0f) << easy << " " << compressedDb;

        processor->setAudition(true);
        EXPECT_TRUE(processor->isAuditioning());
        const auto auditioned = runSine(300, 0.5f);
        // The side chain after its level: 12 dB below the input, neither the dry nor the mixed signal.
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR(peakDb(auditioned, channel), inputDb - 12.0f, 0.5f) << easy << " " << channel;

        processor->setAudition(false);
        EXPECT_FALSE(processor->isAuditioning());
        const auto again = runSine(300, 0.5f);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR(peakDb(again, channel), compressedDb, 0.5f) << easy << " " << channel;
    }
    EXPECT_FALSE(processor->normalEngine->audition.load());
    EXPECT_FALSE(processor->easyEngine->audition.load());
}
