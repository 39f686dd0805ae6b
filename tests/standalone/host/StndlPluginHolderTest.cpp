// The holder: processor creation, live-input muting and the settings-file keys it keeps.
#include <gtest/gtest.h>

#include "standalone/StndlPluginHolder.h"
#include "tests/standalone/support/FakeAudioDevice.h"
#include "tests/standalone/support/TestCompressor.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PlainParameters.h"

#include <cmath>

namespace
{

using sorvane_test::plainParameter;
using sorvane_test::setPlainParameter;
using sorvane_test::TestCompressor;

// Casts the holder's processor to the test compressor and dereferences it, relying on the holders
// in these tests having built one.
TestCompressor& compressorOf(cmn::StndlPluginHolder& holder)
{
    return *dynamic_cast<TestCompressor*>(holder.processor.get());
}

// Runs one block of a 0.5-amplitude sine through the device manager, the enforcer, the holder
// and the player; returns the output.
juce::AudioBuffer<float> runSineBlock(sorvane_test::FakeAudioIODevice& device, int numSamples)
{
    // Both channels get the same sine, sample i being 0.5·sin(0.05·i): 0 at i = 0 and about 0.4998
    // at i = 31. The unmuted checks look for a peak near 0.5.
    juce::AudioBuffer<float> in(2, numSamples), out(2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            in.setSample(ch, i, 0.5f * std::sin(0.05f * (float) i));
    // Cleared so that any sample the chain leaves unwritten reads as zero.
    out.clear();
    // process reports whether the block went through; a false fails the test, but the output is
    // still returned.
    EXPECT_TRUE(device.process(in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, numSamples));
    return out;
}

TEST(StndlPluginHolder, BuildsTheProcessorAsStandaloneWithMainBusesOnly)
{
    juce::PropertySet settings;
    cmn::StndlPluginHolder holder(&settings);

    auto& processor = compressorOf(holder);
    // The processor records the wrapper type it was built with, and the holder must make it a
    // standalone one.
    EXPECT_EQ(processor.builtAs, juce::AudioProcessor::wrapperType_Standalone);
    // Processors built after it are not taken for standalone ones.
    sorvane_test::TestCompressor later;
    // A processor built after the holder records Undefined, so the standalone type applies only to
    // the holder's own construction.
    EXPECT_EQ(later.builtAs, juce::AudioProcessor::wrapperType_Undefined);
    // Only the main buses are in use: the second input bus is disabled and the main input has two
    // channels.
    EXPECT_FALSE(processor.getBus(true, 1)->isEnabled());
    EXPECT_EQ(processor.getMainBusNumInputChannels(), 2);
    EXPECT_TRUE(holder.getProcessorHasPotentialFeedbackLoop());
    // The player drives the holder's processor, which is how device blocks reach it.
    EXPECT_EQ(holder.player.getCurrentProcessor(), holder.processor.get());
}

TEST(StndlPluginHolder, MutedInputIsSilenceWhileOutputIsStillProduced)
{
    juce::PropertySet settings; // no "shouldMuteInput": muted
    cmn::StndlPluginHolder holder(&settings);
    auto* device = sorvane_test::openFakeDevice(holder.deviceManager, 512);
    ASSERT_NE(device, nullptr);

    auto& processor = compressorOf(holder);
    // A dc of 0.25 makes the output a constant 0.25 whenever the input is silent, so every output
    // sample can be checked against it.
    setPlainParameter(processor, "dc", 0.25f);
    ASSERT_TRUE((bool) holder.getMuteInputValue().getValue());
    const int callsBefore = processor.processCalls.load();

    auto out = runSineBlock(*device, 1100);
    // A peak of exactly zero shows that the input is cleared before the processor sees it.
    EXPECT_EQ(processor.lastInputPeak.load(), 0.0f);
    // The 1100-sample device block reaches the processor in pieces of at most 512 samples: 512 +
    // 512 + 76, so three calls, the last one 76 samples long.
    EXPECT_EQ(processor.processCalls.load() - callsBefore, 3);
    EXPECT_EQ(processor.lastBlockSize.load(), 76);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_FLOAT_EQ(out.getSample(ch, i), 0.25f) << "channel " << ch << " sample " << i;

    // Unmuting reaches the audio side once the value's notification has been delivered.
    holder.getMuteInputValue() = false;
    // The audio side reads the atomic muteInput, which follows the value only after its
    // notification, so the pump waits for it.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! holder.muteInput.load(); }));

    out = runSineBlock(*device, 512);
    // 512 samples at 0.05 radians each span about four periods, so the peak comes within 0.01 of
    // 0.5.
    EXPECT_NEAR(processor.lastInputPeak.load(), 0.5f, 0.01f);
    // Live input now adds to the offset: at sample 100 the sine is 0.5·sin(5), about −0.48, so the
    // output there is no longer 0.25.
    EXPECT_NE(out.getSample(0, 100), 0.25f);
}

struct FilterStateCase
{
    const char* name;
    // false leaves the key out of the settings; true stores the text, even when it is empty.
    bool present;
    const char* text;
};

class FilterStateRestore : public ::testing::TestWithParam<FilterStateCase> {};

TEST_P(FilterStateRestore, UnusableTextRestoresNothing)
{
    const auto& c = GetParam();
    juce::PropertySet settings;
    if (c.present)
        settings.setValue(cmn::StndlPluginHolder::filterStateKey, juce::String(c.text));

    cmn::StndlPluginHolder holder(&settings);
    auto& processor = compressorOf(holder);
    // Threshold 0, ratio 1 and dc 0 are the processor's starting values, and none of the texts may
    // change them.
    EXPECT_FLOAT_EQ(plainParameter(processor, "threshold"), 0.0f);
    EXPECT_FLOAT_EQ(plainParameter(processor, "ratio"), 1.0f);
    EXPECT_FLOAT_EQ(plainParameter(processor, "dc"), 0.0f);
}

// Each case carries a name so failures read by name; "sizeBeyondText" declares 100000 bytes while
// only two characters follow the dot.
INSTANTIATE_TEST_SUITE_P(
    Texts, FilterStateRestore,
    ::testing::Values(FilterStateCase { "absent", false, "" },
                      FilterStateCase { "empty", true, "" },
                      FilterStateCase { "zeroBytes", true, "0." },
                      FilterStateCase { "noDot", true, "abcdefgh" },
                      FilterStateCase { "garbageBytes", true, "12.kjsdhfkjsdhfkjshdf" },
                      FilterStateCase { "sizeBeyondText", true, "100000.AB" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StndlPluginHolder, FilterStateWrittenByOneRunIsRestoredByTheNext)
{
    juce::PropertySet settings;
    {
        cmn::StndlPluginHolder holder(&settings);
        auto& processor = compressorOf(holder);
        setPlainParameter(processor, "threshold", -24.0f);
        setPlainParameter(processor, "ratio", 6.0f);
        // Writes the state now, before the holder is destroyed at the end of the block.
        holder.savePluginState();
    }

    const auto text = settings.getValue(cmn::StndlPluginHolder::filterStateKey);
    // JUCE's own base-64 form: the byte count, ".", then the characters.
    ASSERT_TRUE(text.containsChar('.'));
    // A byte count above 8 shows that more than a trivial block was written.
    EXPECT_GT(text.upToFirstOccurrenceOf(".", false, false).getIntValue(), 8);

    // A second holder on the same settings reads the state back at construction.
    cmn::StndlPluginHolder next(&settings);
    auto& restored = compressorOf(next);
    EXPECT_FLOAT_EQ(plainParameter(restored, "threshold"), -24.0f);
    EXPECT_FLOAT_EQ(plainParameter(restored, "ratio"), 6.0f);
}

TEST(StndlPluginHolder, AudioSetupIsStoredAsOneLineOfDeviceSetupXml)
{
    juce::PropertySet settings;
    {
        cmn::StndlPluginHolder holder(&settings);
        // Opening a device and then destroying the holder is enough for the set-up to be written;
        // nothing is saved by hand.
        ASSERT_NE(sorvane_test::openFakeDevice(holder.deviceManager, 256), nullptr);
    }

    const auto text = settings.getValue(cmn::StndlPluginHolder::audioSetupKey);
    // Neither a carriage return nor a line feed may appear, so the XML sits on a single line.
    EXPECT_FALSE(text.containsAnyOf("\r\n")) << text;
    EXPECT_FALSE(text.startsWith("<?xml")) << text;
    auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr) << text;
    EXPECT_TRUE(xml->hasTagName("DEVICESETUP"));
    EXPECT_EQ(xml->getStringAttribute("deviceType"), "Fake");
    EXPECT_EQ(xml->getStringAttribute("audioOutputDeviceName"), "Fake Device");
}

struct MuteCase
{
    const char* stored; // nullptr: key absent
    bool expectMuted;
};

class MuteFlagRestore : public ::testing::TestWithParam<MuteCase> {};

// The stored flag is read at construction and written back on destruction as "1" or "0". By the
// cases, absent, "1" and "7" mean muted, while "0" and "no" mean unmuted.
TEST_P(MuteFlagRestore, ReadsTheFlagAndWritesItBackAsOneOrZero)
{
    const auto& c = GetParam();
    juce::PropertySet settings;
    if (c.stored != nullptr)
        settings.setValue(cmn::StndlPluginHolder::shouldMuteInputKey, juce::String(c.stored));

    {
        cmn::StndlPluginHolder holder(&settings);
        EXPECT_EQ((bool) holder.getMuteInputValue().getValue(), c.expectMuted);
        // The atomic flag the audio side reads follows the value through the message loop, so it
        // is awaited.
        ASSERT_TRUE(sorvane_test::pumpUntil([&] { return holder.muteInput.load() == c.expectMuted; }));
    }

    // Destruction normalises the flag: a stored "7" comes back as "1" and "no" as "0".
    EXPECT_EQ(settings.getValue(cmn::StndlPluginHolder::shouldMuteInputKey), c.expectMuted ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(Flags, MuteFlagRestore,
                         ::testing::Values(MuteCase { nullptr, true }, MuteCase { "0", false },
                                           MuteCase { "1", true }, MuteCase { "7", true },
                                           MuteCase { "no", false }));

TEST(StndlPluginHolder, WithoutSettingsNothingIsRestoredAndInputStartsMuted)
{
    // With no settings at all, the holder still builds its processor and starts muted.
    cmn::StndlPluginHolder holder(nullptr);
    EXPECT_TRUE((bool) holder.getMuteInputValue().getValue());
    EXPECT_TRUE(holder.muteInput.load());
    holder.savePluginState(); // nothing to write to; must simply return
    EXPECT_NE(holder.processor, nullptr);
}

using sorvane_test::LogCapture;

TEST(StndlPluginHolder, SaysPlainlyWhenNoAudioDeviceIsOpen)
{
    LogCapture log;
    juce::PropertySet settings;
    cmn::StndlPluginHolder holder(&settings);

    // Whether the machine running the test has a device is not up to the test: the log and
    // the holder's answer must agree with what the device manager ended up with.
    const bool opened = holder.deviceManager.getCurrentAudioDevice() != nullptr;
    // The log lines are joined so the message is found even where it is not a whole line of its
    // own.
    const bool logged = log.lines.joinIntoString("\n").contains("No audio device could be opened");
    EXPECT_EQ(logged, ! opened);
    // The problem text is empty exactly when a device is open.
    EXPECT_EQ(holder.getAudioDeviceProblem().isEmpty(), opened);

    ASSERT_NE(sorvane_test::openFakeDevice(holder.deviceManager, 512), nullptr);
    EXPECT_TRUE(holder.getAudioDeviceProblem().isEmpty());

    holder.deviceManager.closeAudioDevice();
    // Closing the device brings the problem back at once, with no further check needed.
    EXPECT_TRUE(holder.getAudioDeviceProblem().startsWith("No audio device could be opened"));
}

TEST(StndlPluginHolder, KeepsTheSettingsCurrentWhileItRuns)
{
    juce::PropertySet settings;
    cmn::StndlPluginHolder holder(&settings);
    ASSERT_NE(sorvane_test::openFakeDevice(holder.deviceManager, 256), nullptr);
    // The condition is never true, so this only runs the loop up to its limit, letting the mute
    // value's first notification land before the baseline.
    sorvane_test::pumpUntil([] { return false; }, 50); // the mute value's own notification
    // Writes whatever was pending, so what follows starts from a holder with nothing changed.
    holder.storeChangedState();
    EXPECT_FALSE(holder.hasChangedState());
    // storeChangedState reports whether it wrote; with nothing changed it writes nothing and
    // returns false.
    EXPECT_FALSE(holder.storeChangedState());

    // A parameter change reaches "filterState" on the next write, without a quit.
    ASSERT_FALSE(settings.containsKey(cmn::StndlPluginHolder::filterStateKey));
    ASSERT_TRUE(setPlainParameter(*holder.processor, "dc", 0.125f));
    EXPECT_TRUE(holder.hasChangedState());
    EXPECT_TRUE(holder.storeChangedState());
    juce::MemoryBlock stored, current;
    ASSERT_TRUE(stored.fromBase64Encoding(settings.getValue(cmn::StndlPluginHolder::filterStateKey)));
    holder.processor->getStateInformation(current);
    // The stored text decodes to exactly the bytes the processor gives now.
    EXPECT_EQ(stored, current);

    // The mute flag and the device set-up follow the same way. Their notifications come
    // through the message loop, where the holder's own timer may write them first.
    holder.getMuteInputValue() = false;
    // Either outcome is accepted: the holder has noted the change, or its timer has already
    // written "0".
    ASSERT_TRUE(sorvane_test::pumpUntil([&] {
        return holder.hasChangedState() || settings.getValue(cmn::StndlPluginHolder::shouldMuteInputKey) == "0";
    }));
    holder.storeChangedState();
    EXPECT_EQ(settings.getValue(cmn::StndlPluginHolder::shouldMuteInputKey), "0");
    auto currentSetupText = [&]
    {
        // Builds the set-up text in the stored form, one line and no header, so it compares with
        // the stored value as a plain string.
        return holder.deviceManager.createStateXml()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    };
    const auto stereoSetup = currentSetupText();
    EXPECT_EQ(settings.getValue(cmn::StndlPluginHolder::audioSetupKey), stereoSetup);

    // Reopening with other channel arguments makes the set-up text differ from the first one.
    ASSERT_NE(sorvane_test::openFakeDevice(holder.deviceManager, 256, 1, 1), nullptr);
    ASSERT_TRUE(sorvane_test::pumpUntil([&] {
        return holder.hasChangedState() || settings.getValue(cmn::StndlPluginHolder::audioSetupKey) == currentSetupText();
    }));
    holder.storeChangedState();
    EXPECT_NE(currentSetupText(), stereoSetup);
    EXPECT_EQ(settings.getValue(cmn::StndlPluginHolder::audioSetupKey), currentSetupText());
}

// Finds the fake device type among the manager's types; if there is none, the throw reaches gtest
// as a failed test.
sorvane_test::FakeAudioIODeviceType& fakeTypeOf(juce::AudioDeviceManager& manager)
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (auto* fake = dynamic_cast<sorvane_test::FakeAudioIODeviceType*>(type))
            return *fake;
    throw std::runtime_error("no fake device type");
}

TEST(StndlPluginHolder, ReopensADeviceThatWentAwayOnceItIsBack)
{
    LogCapture log;
    juce::PropertySet settings;
    cmn::StndlPluginHolder holder(&settings);
    auto* device = sorvane_test::openFakeDevice(holder.deviceManager, 256);
    ASSERT_NE(device, nullptr);
    auto& type = fakeTypeOf(holder.deviceManager);
    // A check while the device runs changes nothing.
    holder.checkAudioDevice();
    EXPECT_FALSE(holder.isAudioDeviceLost());

    // The device goes, the way a JACK server that stops closes its client.
    type.present = false;
    device->close();
    // With its type no longer present and the device closed, the check drops the device and
    // records the loss.
    holder.checkAudioDevice();
    EXPECT_TRUE(holder.isAudioDeviceLost());
    EXPECT_EQ(holder.deviceManager.getCurrentAudioDevice(), nullptr);
    const auto problem = holder.getAudioDeviceProblem();
    // The problem names the device and its type, and the same text appears word for word in the
    // log.
    EXPECT_TRUE(problem.contains("\"Fake Device\" (Fake) has gone")) << problem;
    EXPECT_TRUE(log.lines.contains(problem));

    // Still gone: no other device is opened in its place, and the stored set-up stays.
    holder.checkAudioDevice();
    EXPECT_EQ(holder.deviceManager.getCurrentAudioDevice(), nullptr);
    // Storing now keeps the set-up of the lost device rather than an empty one.
    holder.storeDeviceSetup();
    auto setup = juce::parseXML(settings.getValue(cmn::StndlPluginHolder::audioSetupKey));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->getStringAttribute("deviceType"), "Fake");

    // Back: opened again as it was set up, and blocks flow through the processor again.
    type.present = true;
    // Once the type is present again, the check reopens the device with its old set-up, including
    // the 256-sample buffer, and clears the problem.
    holder.checkAudioDevice();
    EXPECT_FALSE(holder.isAudioDeviceLost());
    auto* reopened = type.lastDevice;
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(holder.deviceManager.getCurrentAudioDevice(), reopened);
    EXPECT_EQ(reopened->getCurrentBufferSizeSamples(), 256);
    EXPECT_TRUE(holder.getAudioDeviceProblem().isEmpty());
    EXPECT_TRUE(log.lines.contains("The audio device \"Fake Device\" is back."));
    const int callsBefore = compressorOf(holder).processCalls.load();
    runSineBlock(*reopened, 256);
    // One 256-sample block fits one processor call, so the count goes up by exactly one.
    EXPECT_EQ(compressorOf(holder).processCalls.load(), callsBefore + 1);
}

// A device that stops by itself is lost; a JACK device, which closes itself on JACK's own
// thread when the server goes (stopping first), only once that close has finished: the
// holder must not delete it while the other thread is still inside it.
TEST(StndlPluginHolder, ADeviceThatStopsByItselfIsLostAJackDeviceOnlyOnceClosed)
{
    // The same steps run for a device of another type and for one named "JACK".
    for (const bool jack : { false, true })
    {
        LogCapture log;
        juce::PropertySet settings;
        cmn::StndlPluginHolder holder(&settings);
        auto* device = sorvane_test::openFakeDevice(holder.deviceManager, 256);
        ASSERT_NE(device, nullptr);
        if (jack)
            device->setTypeName("JACK");

        device->stop();
        // A stopped non-JACK device counts as lost at once and is no longer current. A stopped
        // JACK device stays current and is not yet lost.
        holder.checkAudioDevice();
        EXPECT_EQ(holder.isAudioDeviceLost(), ! jack) << "jack " << jack;
        EXPECT_EQ(holder.deviceManager.getCurrentAudioDevice() == device, jack) << "jack " << jack;

        if (jack)
        {
            device->close();
            // Only after the JACK device has closed does the check treat it as lost and release
            // it.
            holder.checkAudioDevice();
            EXPECT_TRUE(holder.isAudioDeviceLost());
            EXPECT_EQ(holder.deviceManager.getCurrentAudioDevice(), nullptr);
        }
    }
}

// A holder whose processor works between 44.1 and 192 kHz only.
struct RateLimitedHolder : cmn::StndlPluginHolder
{
    using cmn::StndlPluginHolder::StndlPluginHolder;
    // Narrows the supported range, so a device running outside 44.1 to 192 kHz produces a problem
    // text.
    juce::Range<double> getSupportedSampleRates() const override { return { 44100.0, 192000.0 }; }
};

TEST(StndlPluginHolder, SaysWhichRatesWorkWhenTheDeviceRunsAtAnother)
{
    LogCapture log;
    juce::PropertySet settings;
    RateLimitedHolder holder(&settings);
    ASSERT_NE(sorvane_test::openFakeDevice(holder.deviceManager, 256), nullptr);
    EXPECT_TRUE(holder.getAudioDeviceProblem().isEmpty());

    for (double rate : { 22050.0, 384000.0 })
    {
        auto* device = dynamic_cast<sorvane_test::FakeAudioIODevice*>(holder.deviceManager.getCurrentAudioDevice());
        ASSERT_NE(device, nullptr);
        // Of these four rates only 48000 and 96000 lie inside the supported range, which is why
        // the problem lists just those two.
        device->sampleRates = { 22050.0, 48000.0, 96000.0, 384000.0 };
        auto setup = holder.deviceManager.getAudioDeviceSetup();
        setup.sampleRate = rate;
        ASSERT_TRUE(holder.deviceManager.setAudioDeviceSetup(setup, true).isEmpty());
        ASSERT_EQ(holder.deviceManager.getCurrentAudioDevice()->getCurrentSampleRate(), rate);

        const auto problem = holder.getAudioDeviceProblem();
        // The rate is cast to int so it prints as "22050" rather than with a fraction.
        EXPECT_TRUE(problem.startsWith("The audio device runs at " + juce::String((int) rate) + " Hz")) << problem;
        EXPECT_TRUE(problem.contains("from 44100 Hz to 192000 Hz (this device offers 48000 Hz, 96000 Hz)")) << problem;
        // The problem reaches the log through the message loop, so the pump waits for it.
        ASSERT_TRUE(sorvane_test::pumpUntil([&] { return log.lines.contains(problem); }));
    }

    auto setup = holder.deviceManager.getAudioDeviceSetup();
    setup.sampleRate = 48000.0;
    ASSERT_TRUE(holder.deviceManager.setAudioDeviceSetup(setup, true).isEmpty());
    // At 48000 Hz, inside the range, the problem text clears.
    EXPECT_TRUE(holder.getAudioDeviceProblem().isEmpty());
}

} // namespace
