// The application as a user runs it: started under a virtual display with a settings file that
// selects JACK, it compresses what a JACK client plays into it; closed and started again it
// comes back with its state, devices and window position; a second launch only brings the
// running window to the front.
#include <gtest/gtest.h>
#include <optional>

// The editor's headers come before Xlib's, whose macros clash with JUCE's names.
#include "controls/level/LevelFader.h"
#include "controls/strip/ParamControlBase.h"
#include "editor_frame/editor/UpdateCommand.h"
#include "editor_frame/toolbar/PluginToolbar.h"
#include "plugin_core/presets/PresetFiles.h"
#include "product/editor/ctrl_panel/SorvaneCtrlPanel.h"
#include "product/editor/editor/SorvaneEditor.h"
#include "product/editor/sidechain/SideChainPanel.h"
#include "product/processor/SorvaneProcessor.h"
#include "standalone/HostIntegration.h"
#include "standalone/PluginFactory.h"
#include "tests/standalone/e2e/AppProcess.h"
#include "tests/standalone/e2e/JackClient.h"
#include "tests/standalone/e2e/X11Desktop.h"
#include "tests/standalone/e2e/X11Input.h"
#include "tests/standalone/e2e/X11Keyboard.h"
#include "tests/standalone/e2e/UserFlowMap.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/HangingNameLookup.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PlainParameters.h"
#include "tests/support/ScopedEnvironment.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <limits>

namespace
{

constexpr const char* windowTitle = "OV Sorvane";
constexpr float sineAmplitude = 0.5f;
constexpr float sineFrequency = 441.0f;
constexpr float thresholdDb = -30.0f;
constexpr float ratio = 4.0f;
constexpr int startTimeoutMs = 60000;

using sorvane_test::plainParameter;
using sorvane_test::setPlainParameter;

std::unique_ptr<juce::AudioProcessor> makeProcessor()
{
    std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    processor->disableNonMainBuses();
    return processor;
}

// Level of a steady signal in dB: the median of the RMS of 20 ms windows, so a dropped or
// repeated cycle on a busy machine does not move it.
float steadyLevelDb(const float* samples, int numSamples, int sampleRate)
{
    const int window = sampleRate / 50;
    std::vector<float> levels;
    for (int start = 0; start + window <= numSamples; start += window)
    {
        double sum = 0.0;
        for (int i = start; i < start + window; ++i)
            sum += (double) samples[i] * samples[i];
        levels.push_back((float) std::sqrt(sum / window));
    }
    if (levels.empty())
        return -200.0f;
    std::nth_element(levels.begin(), levels.begin() + (long) levels.size() / 2, levels.end());
    return juce::Decibels::gainToDecibels(levels[levels.size() / 2], -200.0f);
}

// What the processor makes of the test sine, rendered offline: the steady output level.
float offlineLevelDb(juce::AudioProcessor& processor, int sampleRate)
{
    const int block = 512, seconds = 2;
    processor.setPlayConfigDetails(2, 2, sampleRate, block);
    processor.prepareToPlay(sampleRate, block);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    std::vector<float> out;
    double phase = 0.0;
    const double step = 2.0 * juce::MathConstants<double>::pi * sineFrequency / sampleRate;
    for (int done = 0; done < seconds * sampleRate; done += block)
    {
        for (int i = 0; i < block; ++i)
        {
            const auto v = sineAmplitude * (float) std::sin(phase);
            buffer.setSample(0, i, v);
            buffer.setSample(1, i, v);
            phase = std::fmod(phase + step, 2.0 * juce::MathConstants<double>::pi);
        }
        processor.processBlock(buffer, midi);
        out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
    }
    processor.releaseResources();
    const int tail = sampleRate / 2;
    return steadyLevelDb(out.data() + out.size() - (size_t) tail, tail, sampleRate);
}

// The application started with the test's environment (and so its home), plus `extra`.
class RunningApp : public sorvane_test::AppProcess
{
public:
    explicit RunningApp(std::map<juce::String, juce::String> extra = {})
        : sorvane_test::AppProcess({ SORVANE_E2E_APP }, std::move(extra),
                                   juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                       .getNonexistentChildFile("app", ".log"))
    {
    }
};

juce::File socketBeside(const juce::File& settingsFile)
{
    return settingsFile.withFileExtension(".sock");
}

class StandaloneApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("sorvane-e2e-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE(home.createDirectory());
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
        settingsFile = cmn::host::standaloneSettingsOptions().getDefaultFile();
        ASSERT_TRUE(settingsFile.isAChildOf(home)) << settingsFile.getFullPathName();
    }

    void TearDown() override
    {
        home.deleteRecursively();
    }

    std::unique_ptr<juce::PropertiesFile> openSettings()
    {
        return std::make_unique<juce::PropertiesFile>(cmn::host::standaloneSettingsOptions());
    }

    // Finds the application's JACK ports, plays the sine into them and returns the steady
    // level of what comes back, once anything comes back: a busy application has its ports
    // some time before it plays through them.
    float measureLiveLevelDb(sorvane_test::JackClient& jack, const juce::StringArray& portsBefore)
    {
        const auto in1 = jack.waitForNewPort("^OV Sorvane.*:in_1$", portsBefore, startTimeoutMs);
        EXPECT_TRUE(in1.isNotEmpty()) << "the application opened no JACK input";
        if (in1.isEmpty())
            return -200.0f;
        const auto client = in1.upToFirstOccurrenceOf(":", false, false);
        EXPECT_TRUE(jack.waitForNewPort(juce::String("^") + client + ":out_2$", {}, startTimeoutMs).isNotEmpty());

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_TRUE(jack.connect(jack.playPort(ch), client + ":in_" + juce::String(ch + 1)));
            EXPECT_TRUE(jack.connect(client + ":out_" + juce::String(ch + 1), jack.recordPort(ch)));
        }

        listenUntil(jack, [](float level) { return level > -100.0f; });
        return levelOfNextSecondDb(jack);
    }

    // The steady level of what comes back over already connected ports, after the compressor
    // has had a second to settle.
    static float levelOfNextSecondDb(sorvane_test::JackClient& jack)
    {
        EXPECT_TRUE(jack.record(1.0, 30000));
        EXPECT_TRUE(jack.record(1.0, 30000));
        return steadyLevelDb(jack.recorded(0).data(), jack.recordedFrames(), jack.getSampleRate());
    }

    // Listens second by second until the level meets `heard` (a user's action may reach a busy
    // application's message thread a few seconds late); the last level heard.
    static float listenUntil(sorvane_test::JackClient& jack, const std::function<bool(float)>& heard, int timeoutMs = 30000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        float level = levelOfNextSecondDb(jack);
        while (! heard(level) && juce::Time::getMillisecondCounter() < end)
        {
            EXPECT_TRUE(jack.record(1.0, 30000));
            level = steadyLevelDb(jack.recorded(0).data(), jack.recordedFrames(), jack.getSampleRate());
        }
        return level;
    }

    static std::function<bool(float)> near(float expected, float tolerance = 1.0f)
    {
        return [=](float level) { return std::abs(level - expected) <= tolerance; };
    }

    // A new processor in the state the settings file holds now; null when it holds none.
    std::unique_ptr<juce::AudioProcessor> savedProcessor()
    {
        juce::MemoryBlock saved;
        if (! saved.fromBase64Encoding(openSettings()->getValue("filterState")) || saved.isEmpty())
            return nullptr;
        auto processor = makeProcessor();
        processor->setStateInformation(saved.getData(), (int) saved.getSize());
        sorvane_test::flushMessages(200);
        return processor;
    }

    // The editor's part of the state the settings file holds now, or nothing.
    std::unique_ptr<juce::XmlElement> savedOtherState()
    {
        juce::MemoryBlock saved;
        if (! saved.fromBase64Encoding(openSettings()->getValue("filterState")))
            return nullptr;
        const auto state = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
        const auto* other = state != nullptr ? state->getChildByName("otherState") : nullptr;
        return other != nullptr ? std::make_unique<juce::XmlElement>(*other) : nullptr;
    }

    // The editor size in the state the settings file holds now ("wnd.x", "wnd.y").
    juce::Point<int> savedEditorSize()
    {
        const auto other = savedOtherState();
        if (other == nullptr)
            return {};
        return { other->getIntAttribute("wnd.x", -1), other->getIntAttribute("wnd.y", -1) };
    }

    // The uid of the current preset in the state the settings file holds now.
    juce::String savedPresetUid()
    {
        const auto other = savedOtherState();
        return other != nullptr ? other->getStringAttribute("preset_uid") : juce::String();
    }

    // Settings that select JACK's "system" device at `rate`, with the input unmuted, and
    // optionally a processor state and the window's position.
    void writeJackSettings(int rate, const juce::MemoryBlock* state = nullptr,
                           std::optional<juce::Point<int>> windowPosition = std::nullopt)
    {
        auto settings = openSettings();
        settings->setValue("audioSetup",
                           "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" "
                           "audioInputDeviceName=\"system\" audioDeviceRate=\"" + juce::String(rate) + "\" "
                           "audioDeviceInChans=\"11\" audioDeviceOutChans=\"11\"/>");
        settings->setValue("shouldMuteInput", false);
        if (state != nullptr)
            settings->setValue("filterState", state->toBase64Encoding());
        if (windowPosition)
        {
            settings->setValue("posX", windowPosition->x);
            settings->setValue("posY", windowPosition->y);
        }
        ASSERT_TRUE(settings->save());
    }

    // Starts `app` with settings that select JACK at the client's rate and waits for its window
    // and its JACK ports; the window, or 0.
    ::Window startOnJack(sorvane_test::X11Desktop& desktop, sorvane_test::JackClient& jack, RunningApp& app)
    {
        writeJackSettings(jack.getSampleRate());
        const auto portsBefore = jack.getAllPorts();
        EXPECT_TRUE(app.start());
        const auto window = desktop.waitForWindow(windowTitle, startTimeoutMs);
        EXPECT_NE(window, 0u) << "no window appeared:\n" << app.errorOutput();
        if (window == 0u || jack.waitForNewPort("^OV Sorvane.*:in_1$", portsBefore, startTimeoutMs).isEmpty())
            return 0u;
        return window;
    }

    juce::File home, settingsFile;
};

TEST_F(StandaloneApp, CompressesLiveAudioRemembersItselfAndStaysSingle)
{
    sorvane_test::X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X display";
    sorvane_test::JackClient jack("sorvane_e2e", sineAmplitude, sineFrequency, 4);
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";
    const int rate = jack.getSampleRate();

    // The state the first run starts from: compressing clearly.
    auto reference = makeProcessor();
    ASSERT_TRUE(setPlainParameter(*reference, "threshold", thresholdDb));
    ASSERT_TRUE(setPlainParameter(*reference, "ratio", ratio));
    sorvane_test::flushMessages(200); // parameter updates posted by the processor
    juce::MemoryBlock state;
    reference->getStateInformation(state);

    const float inputDb = juce::Decibels::gainToDecibels(sineAmplitude / std::sqrt(2.0f));
    const float expectedDb = offlineLevelDb(*reference, rate);
    ASSERT_LT(expectedDb, inputDb - 3.0f) << "the chosen settings should compress the test sine";

    ASSERT_NO_FATAL_FAILURE(writeJackSettings(rate, &state, juce::Point<int>(300, 200)));

    // First run.
    {
        RunningApp app;
        const auto portsBefore = jack.getAllPorts();
        ASSERT_TRUE(app.start());

        const auto window = desktop.waitForWindow(windowTitle, startTimeoutMs);
        ASSERT_NE(window, 0u) << "no window appeared";
        EXPECT_EQ(desktop.positionOf(window), juce::Point<int>(300, 200));

        const float liveDb = measureLiveLevelDb(jack, portsBefore);
        EXPECT_NEAR(liveDb, expectedDb, 1.0) << "input " << inputDb << " dB";

        desktop.move(window, 400, 190);
        desktop.requestClose(window);
        ASSERT_EQ(app.waitForExit(startTimeoutMs), 0);
    }

    {
        auto settings = openSettings();
        EXPECT_EQ(settings->getIntValue("posX"), 400);
        EXPECT_EQ(settings->getIntValue("posY"), 190);
        EXPECT_EQ(settings->getValue("shouldMuteInput"), "0");
        auto setup = juce::parseXML(settings->getValue("audioSetup"));
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->getStringAttribute("deviceType"), "JACK");

        juce::MemoryBlock saved;
        ASSERT_TRUE(saved.fromBase64Encoding(settings->getValue("filterState")));
        auto restored = makeProcessor();
        restored->setStateInformation(saved.getData(), (int) saved.getSize());
        sorvane_test::flushMessages(200);
        EXPECT_NEAR(plainParameter(*restored, "threshold"), thresholdDb, 0.01f);
        EXPECT_NEAR(plainParameter(*restored, "ratio"), ratio, 0.01f);
    }

    // Second run: everything comes back; a further launch only raises the window.
    {
        RunningApp app;
        const auto portsBefore = jack.getAllPorts();
        ASSERT_TRUE(app.start());

        const auto window = desktop.waitForWindow(windowTitle, startTimeoutMs);
        ASSERT_NE(window, 0u);
        EXPECT_EQ(desktop.positionOf(window), juce::Point<int>(400, 190));

        const float liveDb = measureLiveLevelDb(jack, portsBefore);
        EXPECT_NEAR(liveDb, expectedDb, 1.0);

        const auto shot = desktop.capture(window);
        if (shot.isValid())
        {
            // Into the build folder; scripts/screenshots points this at docs/screenshots to
            // refresh the committed picture.
            const auto* chosen = std::getenv("SORVANE_SCREENSHOT_DIR");
            juce::File dir(chosen != nullptr && *chosen != 0 ? chosen : SORVANE_SCREENSHOT_DIR);
            dir.createDirectory();
            juce::FileOutputStream out(dir.getChildFile("standalone.png"));
            if (out.openedOk())
            {
                out.setPosition(0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream(shot, out);
            }
        }

        desktop.forgetActivationRequests();
        {
            RunningApp second;
            ASSERT_TRUE(second.start());
            EXPECT_EQ(second.waitForExit(startTimeoutMs), 0);
        }
        EXPECT_TRUE(desktop.waitForActivationRequest(window, startTimeoutMs))
            << "the running window was not brought to the front";
        EXPECT_EQ(desktop.findWindows(windowTitle).size(), 1);

        desktop.requestClose(window);
        ASSERT_EQ(app.waitForExit(startTimeoutMs), 0);
    }
}

// The product editor in the running program, used with the mouse: the control-panel frame
// with its plot toggles is on screen; a knob drag changes what is heard and the toolbar's undo
// takes it back; the A/B switch and the next preset land in the processor; a resized window
// comes back at that size after a restart, with the state the user left.
namespace editor_e2e
{
// The median colour of an area: text and lines inside it do not move it.
juce::Colour medianColour(const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<int> channels[3];
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            channels[0].push_back(c.getRed());
            channels[1].push_back(c.getGreen());
            channels[2].push_back(c.getBlue());
        }
    if (channels[0].empty())
        return {};
    juce::uint8 m[3];
    for (int i = 0; i < 3; ++i)
    {
        auto& v = channels[i];
        std::nth_element(v.begin(), v.begin() + (long) v.size() / 2, v.end());
        m[i] = (juce::uint8) v[v.size() / 2];
    }
    return juce::Colour(m[0], m[1], m[2]);
}

bool nearColour(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
        && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// A preset file below `folder` whose uid is `uid`.
std::unique_ptr<juce::XmlElement> findPreset(const juce::File& folder, const juce::String& uid)
{
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*.ovsv_preset"))
        if (auto xml = juce::parseXML(entry.getFile()))
            if (xml->getStringAttribute("uid") == uid)
                return xml;
    return nullptr;
}

// Where the editor's parts are: the same editor, built in the test for the same state and
// display, laid out exactly as the application's.
struct EditorMap
{
    juce::Rectangle<int> inputToggle, aButton, bButton, nextButton, undoButton, thresholdKnob;
};

EditorMap mapEditor(const juce::MemoryBlock& state)
{
    auto processor = makeProcessor();
    processor->setStateInformation(state.getData(), (int) state.getSize());
    sorvane_test::flushMessages(100);
    std::unique_ptr<SorvaneEditor> editor(dynamic_cast<SorvaneEditor*>(processor->createEditor()));
    EditorMap map;
    if (editor == nullptr)
        return map;
    auto place = [&](juce::Component& c) { return editor->getLocalArea(&c, c.getLocalBounds()); };
    auto& toolbar = *editor->getToolbar();
    map.aButton = place(toolbar.getAButton());
    map.bButton = place(toolbar.getBButton());
    map.nextButton = place(toolbar.getNextButton());
    map.undoButton = place(toolbar.getUndoButton());
    if (auto* frame = dynamic_cast<SorvaneEditor::ControlPanelFrameImpl*>(editor->getControlPanelFrame()))
        map.inputToggle = place(*frame->findToggle(1));
    if (auto* panel = dynamic_cast<SorvaneCtrlPanel*>(editor->getControlPanel()))
        if (auto* knob = panel->findControl("threshold"))
            map.thresholdKnob = place(*knob);
    editor.reset();
    sorvane_test::flushMessages(50);
    return map;
}

// Where the level displays that show the live signal are in an editor of the given state, laid
// out exactly as the application's: the side-chain panel's two level meters and the bars of the
// status bar's two faders.
std::vector<juce::Rectangle<int>> mapLevelDisplays(const juce::MemoryBlock& state)
{
    auto processor = makeProcessor();
    processor->setStateInformation(state.getData(), (int) state.getSize());
    sorvane_test::flushMessages(100);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
    std::vector<juce::Rectangle<int>> areas;
    std::function<void(juce::Component&)> visit = [&](juce::Component& c)
    {
        if (auto* panel = dynamic_cast<SideChainPanel*>(&c))
            for (const int index : { SideChainPanel::inputMeter, SideChainPanel::outputMeter })
                if (auto* meter = panel->getMeter(index).meter.get())
                    areas.push_back(editor->getLocalArea(meter, meter->getLocalBounds()));
        if (auto* fader = dynamic_cast<cmn::HorzLevelFader*>(&c))
            areas.push_back(editor->getLocalArea(fader, fader->getFaderArea().toNearestInt()));
        for (auto* child : c.getChildren())
            visit(*child);
    };
    if (editor != nullptr)
        visit(*editor);
    editor.reset();
    sorvane_test::flushMessages(50);
    return areas;
}

// Pixels of an area that a lit level bar covers: bright and coloured, unlike the dark ground of
// the bars and the grey fader thumbs.
int litPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int lit = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            lit += c.getBrightness() > 0.4f && c.getSaturation() > 0.4f ? 1 : 0;
        }
    return lit;
}
} // namespace editor_e2e

TEST_F(StandaloneApp, TheProductEditorTakesUserInputAndComesBackAfterARestart)
{
    using namespace editor_e2e;
    sorvane_test::X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X display";
    sorvane_test::X11Input input;
    ASSERT_TRUE(input.isOpen()) << "no XTEST input on the display";
    sorvane_test::JackClient jack("sorvane_e2e", sineAmplitude, sineFrequency, 4);
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";
    const int rate = jack.getSampleRate();

    // The state the run starts from: A holds the default preset as it is, B is current and
    // compresses clearly.
    const float defaultDb = offlineLevelDb(*makeProcessor(), rate);
    auto reference = makeProcessor();
    {
        auto* cmnProcessor = dynamic_cast<cmn::PluginProcessor*>(reference.get());
        ASSERT_NE(cmnProcessor, nullptr);
        cmnProcessor->undoManager.perform(new cmn::PluginProcessor::CopyABStatesAction(*cmnProcessor));
        cmnProcessor->undoManager.perform(new cmn::PluginProcessor::SwitchABStatesAction(*cmnProcessor));
    }
    ASSERT_TRUE(setPlainParameter(*reference, "threshold", thresholdDb));
    ASSERT_TRUE(setPlainParameter(*reference, "ratio", ratio));
    sorvane_test::flushMessages(200);
    // A modest window: the software-rendered display of the virtual screen keeps up with it.
    const juce::Point<int> startSize(1000, 640);
    dynamic_cast<cmn::PluginProcessor&>(*reference).editorWidth = startSize.x;
    dynamic_cast<cmn::PluginProcessor&>(*reference).editorHeight = startSize.y;
    juce::MemoryBlock state;
    reference->getStateInformation(state);
    const float compressedDb = offlineLevelDb(*reference, rate);
    ASSERT_LT(compressedDb, defaultDb - 2.0f) << "B should compress the test sine more than the defaults";

    ASSERT_NO_FATAL_FAILURE(writeJackSettings(rate, &state, juce::Point<int>(100, 100)));
    const auto map = mapEditor(state);
    ASSERT_FALSE(map.thresholdKnob.isEmpty());
    ASSERT_FALSE(map.inputToggle.isEmpty());

    const juce::Point<int> resized(1100, 700);
    {
        RunningApp app;
        const auto portsBefore = jack.getAllPorts();
        ASSERT_TRUE(app.start());
        const auto window = desktop.waitForWindow(windowTitle, startTimeoutMs);
        ASSERT_NE(window, 0u) << app.errorOutput();
        EXPECT_EQ(desktop.sizeOf(window), startSize);
        EXPECT_NEAR(measureLiveLevelDb(jack, portsBefore), compressedDb, 1.0);
        const auto origin = desktop.positionOf(window);
        auto onScreen = [&](juce::Rectangle<int> r) { return r.getCentre() + origin; };

        // The product editor is what the window shows, once it has drawn a frame: the "Input"
        // toggle, on, in its colour at half alpha over the frame's header.
        const auto header = juce::Colour(0xff2c353e);
        const auto inputOn = header.interpolatedWith(juce::Colour(0xff3e82a6), 0.5f);
        auto inputToggleColour = [&] {
            const auto shot = desktop.capture(window);
            return shot.isValid() ? medianColour(shot, map.inputToggle.reduced(2)) : juce::Colour();
        };
        EXPECT_TRUE(sorvane_test::pumpUntil([&] { return nearColour(inputToggleColour(), inputOn, 12); }, startTimeoutMs))
            << inputToggleColour().toDisplayString(true);

        // The threshold knob dragged up: less compression is heard. The toolbar's undo brings
        // the compression back.
        const auto knob = map.thresholdKnob;
        const juce::Point<int> grip(knob.getCentreX(), knob.getY() + knob.getHeight() * 35 / 100);
        input.drag(grip + origin, grip + origin - juce::Point<int>(0, 90));
        // The pointer rests where it shows nothing (no value pop-up) while listening. After a
        // click it stays on the button: a busy application may ask where the pointer is only
        // when it handles the release, and a button counts a release elsewhere as no click.
        const auto rest = origin + juce::Point<int>(map.thresholdKnob.getX(), map.undoButton.getBottom() + 400);
        input.moveTo(rest);
        const float lifted = listenUntil(jack, [&](float level) { return level > compressedDb + 2.0f; });
        EXPECT_GT(lifted, compressedDb + 2.0f) << "the knob drag did not reach the compressor";

        // Each button is clicked once, as a user does, and the test listens until its effect is
        // heard: a busy application may take its time, but it loses no click.
        auto clickAndListen = [&](juce::Rectangle<int> button, float expected)
        {
            input.click(onScreen(button));
            return listenUntil(jack, near(expected));
        };
        EXPECT_NEAR(clickAndListen(map.undoButton, compressedDb), compressedDb, 1.0) << "undo did not restore the threshold";

        // A/B: A has the default preset's settings.
        EXPECT_NEAR(clickAndListen(map.aButton, defaultDb), defaultDb, 1.0) << "the switch to A was not heard";

        // A is the default preset unchanged, so the next preset replaces it without a question;
        // the settings file soon names it.
        const auto startingUid = dynamic_cast<cmn::PluginProcessor&>(*reference).currentPresetUid;
        input.click(onScreen(map.nextButton));
        EXPECT_TRUE(sorvane_test::pumpUntil([&] {
            const auto uid = savedPresetUid();
            return uid.isNotEmpty() && uid != startingUid;
        }, startTimeoutMs)) << "the click on Next loaded no other preset: the settings file still names " << savedPresetUid();

        // The user makes the window smaller; the settings file soon holds the editor's new size.
        desktop.resize(window, resized.x, resized.y);
        EXPECT_TRUE(sorvane_test::pumpUntil([&] { return desktop.sizeOf(window) == resized; }, startTimeoutMs));
        EXPECT_TRUE(sorvane_test::pumpUntil([&] { return savedEditorSize() == resized; }, startTimeoutMs))
            << savedEditorSize().toString();

        desktop.requestClose(window);
        ASSERT_EQ(app.waitForExit(startTimeoutMs), 0) << app.errorOutput();
    }

    // What was saved: A current, the chosen preset's settings, the editor's new size.
    auto restored = savedProcessor();
    ASSERT_NE(restored, nullptr);
    auto& restoredBase = dynamic_cast<cmn::PluginProcessor&>(*restored);
    EXPECT_FALSE(restoredBase.bState);
    EXPECT_EQ(juce::Point<int>(restoredBase.editorWidth, restoredBase.editorHeight), resized);
    ASSERT_TRUE(restoredBase.currentPresetUid.isNotEmpty());
    const auto presetFolder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                  .getChildFile("Orvalis/Plugin_Presets/OV_Sorvane");
    const auto preset = findPreset(presetFolder, restoredBase.currentPresetUid);
    ASSERT_NE(preset, nullptr) << "no preset file has the saved uid " << restoredBase.currentPresetUid
                               << " (started from " << dynamic_cast<cmn::PluginProcessor&>(*reference).currentPresetUid << ")";
    for (auto* id : { "threshold", "ratio", "attack", "release", "make_up" })
    {
        const auto* parameter = sorvane_test::findRangedParameter(*restored, id);
        ASSERT_NE(parameter, nullptr);
        EXPECT_NEAR(parameter->getValue(), (float) preset->getDoubleAttribute(id, -1.0), 1.0e-4f) << id;
    }
    const float presetDb = offlineLevelDb(*restored, rate);

    // After a restart: the same size and what the state makes of the sine.
    {
        RunningApp app;
        const auto portsBefore = jack.getAllPorts();
        ASSERT_TRUE(app.start());
        const auto window = desktop.waitForWindow(windowTitle, startTimeoutMs);
        ASSERT_NE(window, 0u) << app.errorOutput();
        EXPECT_TRUE(sorvane_test::pumpUntil([&] { return desktop.sizeOf(window) == resized; }, startTimeoutMs))
            << desktop.sizeOf(window).toString();
        EXPECT_NEAR(measureLiveLevelDb(jack, portsBefore), presetDb, 1.0);
        desktop.requestClose(window);
        ASSERT_EQ(app.waitForExit(startTimeoutMs), 0) << app.errorOutput();
    }
}

// Another home (as another user has) is another instance: both run side by side, and the lock
// of one never keeps the other out.
TEST_F(StandaloneApp, EachHomeHasItsOwnInstance)
{
    sorvane_test::X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X display";
    ASSERT_TRUE(desktop.findWindows(windowTitle).isEmpty()) << "another instance is on this display";

    RunningApp first;
    ASSERT_TRUE(first.start());
    const auto window = desktop.waitForWindow(windowTitle, startTimeoutMs);
    ASSERT_NE(window, 0u) << "no window appeared:\n" << first.errorOutput();

    const auto otherHome = home.getChildFile("other");
    ASSERT_TRUE(otherHome.createDirectory());
    RunningApp second({ { "HOME", otherHome.getFullPathName() },
                        { "XDG_CONFIG_HOME", otherHome.getChildFile(".config").getFullPathName() } });
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return desktop.findWindows(windowTitle).size() == 2 || ! second.isRunning(); },
                                        startTimeoutMs))
        << second.errorOutput();
    EXPECT_EQ(desktop.findWindows(windowTitle).size(), 2) << second.errorOutput();
    EXPECT_TRUE(second.isRunning());
    EXPECT_TRUE(otherHome.getChildFile(".config/Orvalis/OV_Sorvane_app.sock").exists());
    EXPECT_TRUE(socketBeside(settingsFile).exists()) << "the second instance took the first one's channel";

    for (auto* app : { &first, &second })
    {
        EXPECT_TRUE(app->signal(SIGTERM));
        EXPECT_EQ(app->waitForExit(startTimeoutMs), 0);
    }
}

// The signals that ask a program to end quit it the way the system's quit request does: the
// plug-in state, the devices and the window position are stored, the process ends normally.
class QuitSignal : public StandaloneApp, public ::testing::WithParamInterface<int> {};

TEST_P(QuitSignal, EndsTheApplicationWithItsStateSaved)
{
    sorvane_test::X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X display";
    sorvane_test::JackClient jack("sorvane_e2e", sineAmplitude, sineFrequency, 1);
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";
    RunningApp app;
    ASSERT_NE(startOnJack(desktop, jack, app), 0u);

    EXPECT_TRUE(app.signal(GetParam()));
    ASSERT_EQ(app.waitForExit(startTimeoutMs), 0) << app.errorOutput();

    auto settings = openSettings();
    juce::MemoryBlock saved;
    ASSERT_TRUE(saved.fromBase64Encoding(settings->getValue("filterState")));
    EXPECT_GT(saved.getSize(), 0u);
    EXPECT_TRUE(settings->containsKey("posX"));
    EXPECT_EQ(settings->getValue("shouldMuteInput"), "0");
    auto setup = juce::parseXML(settings->getValue("audioSetup"));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->getStringAttribute("deviceType"), "JACK");
    EXPECT_FALSE(socketBeside(settingsFile).exists());
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info)
                         {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : info.param == SIGHUP ? "SIGHUP" : "SIGINT");
                         });

// While it runs, the settings file follows the application a short time behind, so even a kill
// that gives it no chance to save loses only the last few seconds.
TEST_F(StandaloneApp, SettingsFileFollowsTheRunningApplication)
{
    sorvane_test::X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X display";
    sorvane_test::JackClient jack("sorvane_e2e", sineAmplitude, sineFrequency, 1);
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";
    RunningApp app;
    // Moved once the application is up (its device open), not while it places its window.
    const auto window = startOnJack(desktop, jack, app);
    ASSERT_NE(window, 0u);

    // Saved within a few seconds of the move, without a quit. The move is repeated while the
    // file does not show it yet: a slow start may still place the window after the first one.
    EXPECT_TRUE(sorvane_test::pumpUntil([&]
    {
        if (desktop.positionOf(window) != juce::Point<int>(437, 251))
            desktop.move(window, 437, 251);
        auto settings = openSettings();
        return settings->getIntValue("posX") == 437 && settings->getIntValue("posY") == 251;
    }, startTimeoutMs)) << settingsFile.loadFileAsString() << app.errorOutput();

    EXPECT_TRUE(app.signal(SIGKILL));
    app.waitForExit(startTimeoutMs);
    auto settings = openSettings();
    EXPECT_EQ(settings->getIntValue("posX"), 437);
    auto setup = juce::parseXML(settings->getValue("audioSetup"));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->getStringAttribute("deviceType"), "JACK");
}

using sorvane_test::ScopedEnvironment;

// A JACK server that stops while the application runs: the application says so, and once the
// server is back it opens its device again and plays through it, with no help from the user.
TEST_F(StandaloneApp, ReopensItsDeviceWhenTheJackServerComesBack)
{
    sorvane_test::X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X display";

    // A server of this test's own, so stopping it disturbs nothing else.
    const auto serverName = "sorvane-e2e-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64());
    ScopedEnvironment server_env("JACK_DEFAULT_SERVER", serverName);
    ScopedEnvironment noAutostart("JACK_NO_START_SERVER", "1");
    auto startServer = [&]
    {
        auto server = std::make_unique<sorvane_test::AppProcess>(
            juce::StringArray { "jackd", "--name", serverName, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "512" },
            std::map<juce::String, juce::String> {}, home.getNonexistentChildFile("jackd", ".log"));
        EXPECT_TRUE(server->start());
        return server;
    };
    auto connect = [&]
    {
        std::unique_ptr<sorvane_test::JackClient> jack;
        sorvane_test::pumpUntil([&]
        {
            jack = std::make_unique<sorvane_test::JackClient>("sorvane_e2e", sineAmplitude, sineFrequency, 4);
            return jack->isOpen();
        }, startTimeoutMs);
        return jack;
    };

    auto server = startServer();
    auto jack = connect();
    ASSERT_TRUE(jack->isOpen()) << "the test's JACK server did not start";
    // The editor at a size of the test's own, so that its level displays can be found.
    juce::MemoryBlock state;
    {
        auto processor = makeProcessor();
        dynamic_cast<cmn::PluginProcessor&>(*processor).editorWidth = 1000;
        dynamic_cast<cmn::PluginProcessor&>(*processor).editorHeight = 640;
        processor->getStateInformation(state);
    }
    writeJackSettings(jack->getSampleRate(), &state, juce::Point<int>(100, 100));
    const auto displays = editor_e2e::mapLevelDisplays(state);
    ASSERT_EQ(displays.size(), 4u);

    RunningApp app;
    auto portsBefore = jack->getAllPorts();
    ASSERT_TRUE(app.start());
    const auto window = desktop.waitForWindow(windowTitle, startTimeoutMs);
    ASSERT_NE(window, 0u) << app.errorOutput();
    const float inputDb = juce::Decibels::gainToDecibels(sineAmplitude / std::sqrt(2.0f));
    const float before = measureLiveLevelDb(*jack, portsBefore);
    EXPECT_GT(before, inputDb - 40.0f) << "no sound through the application";
    // Lit pixels of each level display, or of the least lit one.
    const auto litPixels = [&](bool least)
    {
        const auto shot = desktop.capture(window);
        int result = least ? std::numeric_limits<int>::max() : 0;
        for (const auto& area : displays)
        {
            const auto lit = editor_e2e::litPixels(shot, area);
            result = least ? std::min(result, lit) : result + lit;
        }
        return result;
    };
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return litPixels(true) > 20; }, startTimeoutMs))
        << "a level display does not show the sine: " << litPixels(true) << " pixels lit";

    // The server stops.
    jack = nullptr;
    ASSERT_TRUE(server->signal(SIGTERM));
    ASSERT_GE(server->waitForExit(startTimeoutMs), 0);
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return app.errorOutput().contains("\"system\" (JACK) has gone"); }, startTimeoutMs))
        << app.errorOutput();
    EXPECT_TRUE(app.isRunning());
    // With no audio the level displays fall to silence instead of keeping the last levels.
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return litPixels(false) == 0; }, startTimeoutMs))
        << "the level displays keep " << litPixels(false) << " lit pixels after the device has gone";

    // And comes back.
    server = startServer();
    jack = connect();
    ASSERT_TRUE(jack->isOpen());
    const float after = measureLiveLevelDb(*jack, {});
    EXPECT_NEAR(after, before, 1.0f);
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return app.errorOutput().contains("\"system\" is back"); }, startTimeoutMs))
        << app.errorOutput();

    EXPECT_TRUE(app.signal(SIGTERM));
    EXPECT_EQ(app.waitForExit(startTimeoutMs), 0);
    jack = nullptr;
    server->signal(SIGTERM);
    server->waitForExit(startTimeoutMs);
}

// With no audio device at all the window opens on the audio settings page, whose notice says
// why; a quit request with that page open closes it first and still ends with the state saved.
TEST_F(StandaloneApp, WithoutADeviceItOpensTheAudioSettingsAndStillQuits)
{
    sorvane_test::X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X display";
    writeJackSettings(48000);

    // No JACK server of that name, and ALSA without a configuration lists no device.
    const auto emptyAlsaConfig = home.getChildFile("alsa.conf");
    ASSERT_TRUE(emptyAlsaConfig.replaceWithText({}));
    RunningApp app({ { "JACK_DEFAULT_SERVER", "sorvane-e2e-absent-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()) },
                     { "JACK_NO_START_SERVER", "1" },
                     { "ALSA_CONFIG_PATH", emptyAlsaConfig.getFullPathName() } });
    ASSERT_TRUE(app.start());
    const auto window = desktop.waitForWindow(windowTitle, startTimeoutMs);
    ASSERT_NE(window, 0u) << app.errorOutput();
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return app.errorOutput().contains("No audio device could be opened"); }, startTimeoutMs))
        << app.errorOutput();

    // A picture of the page for the build folder (the page itself is checked by the host tests).
    sorvane_test::pumpUntil([] { return false; }, 1000);
    const auto shot = desktop.capture(window);
    if (shot.isValid())
    {
        juce::File dir(SORVANE_SCREENSHOT_DIR);
        dir.createDirectory();
        juce::FileOutputStream out(dir.getChildFile("standalone-no-device.png"));
        if (out.openedOk())
        {
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(shot, out);
        }
    }

    EXPECT_TRUE(app.signal(SIGTERM));
    ASSERT_EQ(app.waitForExit(startTimeoutMs), 0) << app.errorOutput();
    auto settings = openSettings();
    EXPECT_TRUE(settings->getValue("filterState").contains("."));
    // The stored set-up is kept for when the device is there again.
    auto setup = juce::parseXML(settings->getValue("audioSetup"));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->getStringAttribute("deviceType"), "JACK");
}

// The program's JACK client carries the program's name, so a patchbay lists it as such; a
// second instance (another user's) gets JACK's numbered form of the same name.
TEST_F(StandaloneApp, ItsJackClientIsNamedAfterTheProgram)
{
    sorvane_test::X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X display";
    sorvane_test::JackClient jack("sorvane_e2e", sineAmplitude, sineFrequency, 1);
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";
    RunningApp first;
    ASSERT_NE(startOnJack(desktop, jack, first), 0u) << first.errorOutput();

    const auto otherHome = home.getChildFile("other");
    ASSERT_TRUE(otherHome.createDirectory());
    const std::map<juce::String, juce::String> otherUser { { "HOME", otherHome.getFullPathName() },
                                                           { "XDG_CONFIG_HOME", otherHome.getChildFile(".config").getFullPathName() } };
    {
        ScopedEnvironment homeVariable("HOME", otherUser.at("HOME"));
        ScopedEnvironment configVariable("XDG_CONFIG_HOME", otherUser.at("XDG_CONFIG_HOME"));
        ASSERT_NO_FATAL_FAILURE(writeJackSettings(jack.getSampleRate()));
    }
    RunningApp second(otherUser);
    const auto portsBefore = jack.getAllPorts();
    ASSERT_TRUE(second.start());
    EXPECT_TRUE(jack.waitForNewPort("^OV Sorvane-01:out_2$", portsBefore, startTimeoutMs).isNotEmpty()) << second.errorOutput();

    // What a patchbay shows: the clients of the ports JACK lists.
    juce::ChildProcess lsp;
    ASSERT_TRUE(lsp.start("jack_lsp"));
    juce::StringArray clients;
    for (const auto& port : juce::StringArray::fromLines(lsp.readAllProcessOutput()))
        if (port.contains(":"))
            clients.addIfNotAlreadyThere(port.upToFirstOccurrenceOf(":", false, false));
    EXPECT_TRUE(clients.contains("OV Sorvane")) << clients.joinIntoString(", ");
    EXPECT_TRUE(clients.contains("OV Sorvane-01")) << clients.joinIntoString(", ");
    for (const auto& client : clients)
        EXPECT_FALSE(client.startsWith("JUCE")) << client;

    for (auto* app : { &first, &second })
    {
        EXPECT_TRUE(app->signal(SIGTERM));
        EXPECT_EQ(app->waitForExit(startTimeoutMs), 0);
    }
}

// The keyboard as a user meets it right after the window shows, before any click: the window
// has the focus and Control-Up collapses the knob panel; the main menu, opened by its button,
// closes with Escape the first time.
TEST_F(StandaloneApp, ShortcutsWorkAsSoonAsTheWindowShowsAndEscapeClosesTheMenu)
{
    sorvane_test::X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X display";
    sorvane_test::X11Input input;
    ASSERT_TRUE(input.isOpen()) << "no XTEST input on the display";
    sorvane_test::JackClient jack("sorvane_e2e", sineAmplitude, sineFrequency, 1);
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";

    // A state with a known window size, so the editor built here has the application's layout.
    auto reference = makeProcessor();
    auto& base = dynamic_cast<cmn::PluginProcessor&>(*reference);
    base.editorWidth = 1000;
    base.editorHeight = 640;
    ASSERT_FALSE(base.controlPanelCollapsed);
    juce::MemoryBlock state;
    reference->getStateInformation(state);
    juce::Rectangle<int> menuButton, collapsedOutput;
    juce::Colour collapsedOutputColour;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(reference->createEditor());
        auto* frameEditor = dynamic_cast<cmn::PluginEditor*>(editor.get());
        ASSERT_NE(frameEditor, nullptr);
        auto& button = frameEditor->getToolbar()->getMenuButton();
        menuButton = frameEditor->getLocalArea(&button, button.getLocalBounds());
        // What Ctrl+Up shows: the collapsed knob-panel frame lays its plot toggles out in a
        // column, the "Output" toggle (on) in its colour over the frame's body. (The keyboard
        // focus of the hidden knob panel, when it had it by then, goes to the first toggle,
        // which then looks more saturated.)
        auto* frame = dynamic_cast<SorvaneEditor::ControlPanelFrameImpl*>(frameEditor->getControlPanelFrame());
        ASSERT_NE(frame, nullptr);
        frame->setCollapsed(true);
        auto* outputToggle = frame->findToggle(2);
        ASSERT_TRUE(outputToggle != nullptr && outputToggle->getToggleState());
        collapsedOutput = frameEditor->getLocalArea(outputToggle, outputToggle->getLocalBounds()).reduced(2);
        collapsedOutputColour = editor_e2e::medianColour(frameEditor->createComponentSnapshot(collapsedOutput),
                                                         collapsedOutput.withZeroOrigin());
        editor.reset();
        sorvane_test::flushMessages(50);
    }
    ASSERT_NO_FATAL_FAILURE(writeJackSettings(jack.getSampleRate(), &state, juce::Point<int>(60, 60)));

    RunningApp app;
    ASSERT_TRUE(app.start());
    const auto window = desktop.waitForWindow(windowTitle, startTimeoutMs);
    ASSERT_NE(window, 0u) << app.errorOutput();
    EXPECT_TRUE(input.waitForFocusIn(window, startTimeoutMs)) << "the window took no keyboard focus";
    sorvane_test::X11Keyboard keyboard;
    ASSERT_TRUE(keyboard.isOpen()) << "no XTEST keyboard on the display";
    keyboard.press("Up", true);
    // Nothing is looked at before the window shows that the key was handled.
    auto outputToggleColour = [&] { return editor_e2e::medianColour(desktop.capture(window), collapsedOutput); };
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return editor_e2e::nearColour(outputToggleColour(), collapsedOutputColour, 12); },
                                        startTimeoutMs))
        << "Ctrl+Up did not collapse the knob panel: " << outputToggleColour().toDisplayString(false) << " where the collapsed frame shows "
        << collapsedOutputColour.toDisplayString(false);

    // Where the menu slides in (the side-chain panel at the left, away from the knob panel):
    // its colour with the menu closed, open, and closed again by Escape.
    const juce::Rectangle<int> menuArea(10, 440, 120, 100);
    auto colourThere = [&] { return editor_e2e::medianColour(desktop.capture(window), menuArea); };
    const auto closed = colourThere();
    input.click(desktop.positionOf(window) + menuButton.getCentre());
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return ! editor_e2e::nearColour(colourThere(), closed, 6); }, startTimeoutMs))
        << "the menu did not open";
    keyboard.press("Escape");
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return editor_e2e::nearColour(colourThere(), closed, 6); }, startTimeoutMs))
        << "Escape did not close the menu: " << colourThere().toDisplayString(false) << " against " << closed.toDisplayString(false);

    desktop.requestClose(window);
    ASSERT_EQ(app.waitForExit(startTimeoutMs), 0) << app.errorOutput();
    auto restored = savedProcessor();
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(dynamic_cast<cmn::PluginProcessor&>(*restored).controlPanelCollapsed) << "Ctrl+Up was lost";
}

} // namespace

namespace
{
// Preset-folder entries that are no preset files (a named pipe, a link to a device, bytes that
// are no XML) neither keep the window away nor the quit signal from working; they are left out
// of the list and named in the log. A pipe would block an ordinary open until a writer comes:
// the watchdog comes as that writer only well after the window should have appeared, so the
// test fails rather than hangs when something waits on it.
TEST_F(StandaloneApp, EntriesInThePresetFolderThatAreNoPresetsDoNotStopTheStart)
{
    sorvane_test::X11Desktop desktop;
    ASSERT_TRUE(desktop.isOpen()) << "no X display";
    sorvane_test::JackClient jack("sorvane_e2e", sineAmplitude, sineFrequency, 1);
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";

    const auto presets = cmn::getPresetFolder();
    ASSERT_TRUE(presets.isAChildOf(home)) << presets.getFullPathName();
    ASSERT_TRUE(presets.getChildFile("Sub").createDirectory().wasOk());
    sorvane_test::FifoWatchdog pipe(presets.getChildFile("Sub/pipe.ovsv_preset"),
                                    std::chrono::milliseconds(startTimeoutMs + 10000));
    ASSERT_TRUE(pipe.wasMade());
    ASSERT_EQ(::symlink("/dev/zero", presets.getChildFile("zero.ovsv_preset").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE(presets.getChildFile("noise.ovsv_preset").replaceWithText("\x01\x02 not a preset"));

    RunningApp app;
    ASSERT_NE(startOnJack(desktop, jack, app), 0u);
    EXPECT_FALSE(pipe.rescued());
    for (const auto* name : { "Sub/pipe.ovsv_preset", "zero.ovsv_preset", "noise.ovsv_preset" })
        EXPECT_TRUE(app.errorOutput().contains(presets.getChildFile(name).getFullPathName() + " is not listed"))
            << name << "\n" << app.errorOutput();

    EXPECT_TRUE(app.signal(SIGTERM));
    ASSERT_EQ(app.waitForExit(startTimeoutMs), 0) << app.errorOutput();
    EXPECT_FALSE(pipe.rescued());
}

// What a user meets first, done with the mouse and the keyboard on the running program.
class UserFlows : public StandaloneApp
{
protected:
    static constexpr int width = 1000, height = 640;

    void SetUp() override
    {
        StandaloneApp::SetUp();
        ASSERT_TRUE(desktop.isOpen()) << "no X display";
        ASSERT_TRUE(input.isOpen() && keyboard.isOpen()) << "no XTEST input on the display";
    }

    // A new processor in the state the application starts from: the default preset as it is,
    // in a modest window (the software-rendered display of the virtual screen keeps up with it).
    static std::unique_ptr<juce::AudioProcessor> startingProcessor()
    {
        auto processor = makeProcessor();
        auto& base = dynamic_cast<cmn::PluginProcessor&>(*processor);
        base.editorWidth = width;
        base.editorHeight = height;
        return processor;
    }

    static juce::MemoryBlock stateOf(juce::AudioProcessor& processor)
    {
        sorvane_test::flushMessages(200); // parameter updates posted by the processor
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        return state;
    }

    // Starts the application on JACK with `state`; its window, or 0.
    ::Window start(RunningApp& app, int rate, const juce::MemoryBlock& state)
    {
        writeJackSettings(rate, &state, juce::Point<int>(100, 100));
        portsBefore = jack.getAllPorts();
        EXPECT_TRUE(app.start());
        const auto window = desktop.waitForWindow(windowTitle, startTimeoutMs);
        EXPECT_NE(window, 0u) << app.errorOutput();
        if (window != 0u)
            origin = desktop.positionOf(window);
        return window;
    }

    juce::Point<int> onScreen(juce::Rectangle<int> r) const { return r.getCentre() + origin; }

    juce::Colour colourAt(::Window window, juce::Rectangle<int> area)
    {
        const auto shot = desktop.capture(window);
        return shot.isValid() ? editor_e2e::medianColour(shot, area) : juce::Colour();
    }

    // Waits until the window shows `colour` in `area`.
    bool waitForColour(::Window window, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
    {
        return sorvane_test::pumpUntil([&] { return editor_e2e::nearColour(colourAt(window, area), colour, tolerance); },
                                       startTimeoutMs);
    }

    // Opens the main menu, waits until it has slid in all the way and chooses `row`.
    void chooseFromMainMenu(::Window window, const sorvane_test::UserFlowMap& map, const juce::String& row)
    {
        ASSERT_EQ(map.menuRows.count(row), 1u) << row;
        input.click(onScreen(map.menuButton));
        // The header's accent reaches its right end only once the panel is all in.
        const auto headerEnd = juce::Rectangle<int>(map.menuHeader.getRight() - 4, map.menuHeader.getBottom() - 16, 3, 3);
        ASSERT_TRUE(waitForColour(window, headerEnd, juce::Colour(0xff276899))) << colourAt(window, headerEnd).toDisplayString(true);
        input.click(onScreen(map.menuRows.at(row)));
    }

    // Does what `act` does, once, as a user does, and listens until `expected` is heard (within
    // `tolerance`): a busy application may take its time, but it loses no input. The pointer
    // stays where the act left it while the test listens: a button, or a pop-up menu's item,
    // looks at where the pointer is when the application handles the release, which a busy
    // application may do only later. The last level heard.
    float actAndListen(const std::function<void()>& act, float expected, float tolerance = 1.0f)
    {
        act();
        return listenUntil(jack, near(expected, tolerance));
    }

    sorvane_test::X11Desktop desktop;
    sorvane_test::X11Input input;
    sorvane_test::X11Keyboard keyboard;
    sorvane_test::JackClient jack { "sorvane_e2e", sineAmplitude, sineFrequency, 4 };
    juce::StringArray portsBefore;
    juce::Point<int> origin;
};

// A preset chosen in the combo's pop-up is heard: its side-chain band, above the test tone,
// leaves the detector nothing to react to, so its low threshold compresses nothing. The
// audition switch then puts the side-chain signal out in place of the compressed one, and a
// second click brings the compressed signal back.
TEST_F(UserFlows, PresetAndAuditionAreHeard)
{
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";
    const int rate = jack.getSampleRate();

    auto defaults = startingProcessor();
    const auto startState = stateOf(*defaults);
    const float defaultDb = offlineLevelDb(*defaults, rate);

    // The preset: a low threshold, and its low side-chain band a 12 dB/oct high-pass well above
    // the tone.
    auto preset = startingProcessor();
    for (auto [id, value] : { std::pair<const char*, float> { "threshold", thresholdDb }, { "ratio", ratio },
                              { "SC_Lo_used", 1.0f }, { "SC_Lo_powered", 1.0f }, { "SC_Lo_type", 4.0f },
                              { "SC_Lo_slope", 1.0f }, { "SC_Lo_freq", 3000.0f } })
        ASSERT_TRUE(setPlainParameter(*preset, id, value)) << id;
    const auto presetState = stateOf(*preset);
    const auto presetXml = cmn::PluginPresetManager::makePresetXml(dynamic_cast<cmn::PluginProcessor&>(*preset),
                                                                   "{5e0c1a55-e2e0-4c0b-a7f1-000000000001}", "Squeeze");
    const float presetDb = offlineLevelDb(*preset, rate);
    ASSERT_GT(presetDb, defaultDb + 3.0f) << "the preset's band should keep the tone from the detector";
    dynamic_cast<SorvaneProcessor&>(*preset).setAudition(true);
    const float auditionDb = offlineLevelDb(*preset, rate);
    ASSERT_LT(auditionDb, presetDb - 15.0f) << "the side-chain signal should be far below the compressed one";

    const auto map = sorvane_test::mapUserFlows(presetState, [&](const juce::File& folder) {
        ASSERT_TRUE(cmn::PluginPresetManager::writePresetFile(*presetXml, folder.getChildFile("Squeeze.ovsv_preset"), true));
    });
    ASSERT_EQ(map.presetItems.count("Squeeze"), 1u) << "the preset is not on the pop-up's first level";
    ASSERT_FALSE(map.auditionButton.isEmpty());

    RunningApp app;
    const auto window = start(app, rate, startState);
    ASSERT_NE(window, 0u);
    EXPECT_NEAR(measureLiveLevelDb(jack, portsBefore), defaultDb, 1.0);

    // The preset chosen in the combo's pop-up. The item is clicked once the pop-up shows: a
    // pop-up ignores a release that comes too soon after it opened, as it would when a slow
    // application handles both at once. It is held for a while, as the pop-up looks at the
    // button now and then rather than taking its events.
    const auto item = map.presetItems.at("Squeeze");
    const float chosenDb = actAndListen([&] {
        input.click(onScreen(map.presetCombo));
        ASSERT_TRUE(waitForColour(window, item, editor_e2e::medianColour(map.presetPopup, item)))
            << "the combo showed no pop-up: " << colourAt(window, item).toDisplayString(true) << " instead of "
            << editor_e2e::medianColour(map.presetPopup, item).toDisplayString(true);
        input.drag(onScreen(item), onScreen(item), 10);
    }, presetDb);
    EXPECT_NEAR(chosenDb, presetDb, 1.0) << "the chosen preset was not heard";

    const auto clickAudition = [&] { input.click(onScreen(map.auditionButton)); };
    EXPECT_NEAR(actAndListen(clickAudition, auditionDb, 2.0f), auditionDb, 2.0) << "audition did not put the side chain out";
    EXPECT_NEAR(actAndListen(clickAudition, presetDb), presetDb, 1.0) << "the second click did not end audition";

    desktop.requestClose(window);
    ASSERT_EQ(app.waitForExit(startTimeoutMs), 0) << app.errorOutput();
}

// "Save preset as" on the toolbar: the name typed into its question becomes a file in the
// user's preset folder and the current preset, which the toolbar's Delete then deletes. The
// main menu's "Audio/MIDI Settings..." opens the settings page over the editor; its "Quit" ends
// the program with the state saved.
TEST_F(UserFlows, SavePresetAsSettingsAndQuitFromTheMenus)
{
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";
    const auto state = stateOf(*startingProcessor());
    const auto map = sorvane_test::mapUserFlows(state);
    ASSERT_FALSE(map.presetNameField.isEmpty());

    RunningApp app;
    const auto window = start(app, jack.getSampleRate(), state);
    ASSERT_NE(window, 0u);
    ASSERT_FALSE(jack.waitForNewPort("^OV Sorvane.*:in_1$", portsBefore, startTimeoutMs).isEmpty());

    // The question opens with the name field, which takes the typed name; Return in the field
    // answers it.
    const auto field = editor_e2e::medianColour(map.presetQuestion, map.presetNameField);
    const auto questionShown = [&] { return editor_e2e::nearColour(colourAt(window, map.presetNameField), field, 6); };
    input.click(onScreen(map.saveAsButton));
    ASSERT_TRUE(sorvane_test::pumpUntil(questionShown, startTimeoutMs)) << "no name question appeared";
    input.click(onScreen(map.presetNameField));
    keyboard.press("a", true);
    keyboard.type("Flow Check");
    keyboard.press("Return");
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! questionShown(); }, startTimeoutMs)) << "Return did not close the question";
    const auto presetFile = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                .getChildFile("Orvalis/Plugin_Presets/OV_Sorvane/User/Flow Check.ovsv_preset");
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return presetFile.existsAsFile(); }, startTimeoutMs))
        << "no preset file named as typed; the user's presets: "
        << juce::StringArray([&] {
               juce::StringArray names;
               for (const auto& f : presetFile.getParentDirectory().findChildFiles(juce::File::findFiles, false))
                   names.add(f.getFileName());
               return names;
           }()).joinIntoString(", ");
    const auto saved = juce::parseXML(presetFile);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getStringAttribute("preset_name"), "Flow Check");

    // The preset just saved is current and the user's own: Delete asks about it, and its "Ok"
    // removes its file. The question is seen by its "Cancel" button, which holds no keyboard
    // focus.
    ASSERT_FALSE(map.deletePresetOk.isEmpty());
    const auto cancel = editor_e2e::medianColour(map.deleteQuestion, map.deletePresetCancel);
    input.click(onScreen(map.deleteButton));
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return editor_e2e::nearColour(colourAt(window, map.deletePresetCancel), cancel, 6); },
                                        startTimeoutMs)) << "Delete asked nothing about the preset just saved";
    // An empty stretch of the toolbar, shaded while a question or page is over the editor.
    const juce::Rectangle<int> toolbarSpot(map.presetCombo.getRight() + 100, map.presetCombo.getY() + 2, 40, map.presetCombo.getHeight() - 4);
    const auto shaded = colourAt(window, toolbarSpot);
    input.click(onScreen(map.deletePresetOk));
    EXPECT_TRUE(sorvane_test::pumpUntil([&] { return ! presetFile.exists(); }, startTimeoutMs))
        << "the preset just saved was not deleted";
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! editor_e2e::nearColour(colourAt(window, toolbarSpot), shaded, 3); },
                                        startTimeoutMs)) << "the delete question stayed on screen";

    // The settings page shades the editor around it; Escape closes it.
    const auto undimmed = colourAt(window, toolbarSpot);
    ASSERT_NO_FATAL_FAILURE(chooseFromMainMenu(window, map, "Audio/MIDI Settings..."));
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! editor_e2e::nearColour(colourAt(window, toolbarSpot), undimmed, 6); },
                                        startTimeoutMs)) << "no settings page appeared";
    keyboard.press("Escape");
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return editor_e2e::nearColour(colourAt(window, toolbarSpot), undimmed, 3); },
                                        startTimeoutMs)) << "the settings page did not close";

    ASSERT_NO_FATAL_FAILURE(chooseFromMainMenu(window, map, "Quit"));
    ASSERT_EQ(app.waitForExit(startTimeoutMs), 0) << app.errorOutput();

    // The preset before the deleted one is current now.
    auto restored = savedProcessor();
    ASSERT_NE(restored, nullptr);
    const auto current = dynamic_cast<cmn::PluginProcessor&>(*restored).currentPresetUid;
    EXPECT_NE(current, saved->getStringAttribute("uid"));
    EXPECT_NE(editor_e2e::findPreset(presetFile.getParentDirectory().getParentDirectory(), current), nullptr)
        << "no preset file has the current uid " << current;
}

// A band edited on the side-chain equaliser display is heard. The detector's low band, a
// high-pass below the test tone, lets the tone drive the compressor into clear gain reduction.
// The user rests the pointer on the band's handle; in the pop-up that opens there, a frequency
// well above the tone typed into the frequency field and Return leave the detector nothing to
// react to, and the compression is released. The typed frequency is what the program keeps.
TEST_F(UserFlows, AFrequencyTypedIntoABandPopUpReleasesTheCompression)
{
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";
    const int rate = jack.getSampleRate();
    constexpr float typedHz = 3000.0f;

    auto processor = startingProcessor();
    ASSERT_EQ(plainParameter(*processor, "SC_Lo_type"), 4.0f) << "the low band should start as a high-pass";
    ASSERT_LT(plainParameter(*processor, "SC_Lo_freq"), sineFrequency / 2.0f);
    for (auto [id, value] : { std::pair<const char*, float> { "threshold", thresholdDb }, { "ratio", ratio }, { "SC_Lo_powered", 1.0f } })
        ASSERT_TRUE(setPlainParameter(*processor, id, value)) << id;
    const auto startState = stateOf(*processor);
    const float compressedDb = offlineLevelDb(*processor, rate);
    ASSERT_TRUE(setPlainParameter(*processor, "SC_Lo_freq", typedHz));
    const float releasedDb = offlineLevelDb(*processor, rate);
    ASSERT_GT(releasedDb, compressedDb + 6.0f) << "the band moved above the tone should release the compression";

    const auto map = sorvane_test::mapUserFlows(startState);
    ASSERT_FALSE(map.lowBandHandle.isEmpty());
    ASSERT_FALSE(map.lowBandFreqField.isEmpty()) << "no pop-up with a frequency field opened over the low band's handle";

    RunningApp app;
    const auto window = start(app, rate, startState);
    ASSERT_NE(window, 0u);
    const auto rest = onScreen(map.restSpot);
    input.moveTo(rest);
    EXPECT_NEAR(measureLiveLevelDb(jack, portsBefore), compressedDb, 1.0);

    // The pop-up is seen over what the display shows where its field opens, taken once the
    // display is drawn (its band's handle shows in its colour); the field lights up once a
    // click has given it the keyboard focus.
    const auto field = map.lowBandFreqField;
    ASSERT_TRUE(waitForColour(window, map.lowBandHandleMiddle, map.lowBandHandleColour))
        << "the display shows no handle for the low band: " << colourAt(window, map.lowBandHandleMiddle).toDisplayString(false)
        << " instead of " << map.lowBandHandleColour.toDisplayString(false);
    const auto beneath = colourAt(window, field);
    const float editedDb = actAndListen([&] {
        input.moveTo(onScreen(map.lowBandHandle));
        ASSERT_TRUE(waitForColour(window, field, beneath.overlaidWith(map.lowBandField)))
            << "no pop-up opened over the band's handle: " << colourAt(window, field).toDisplayString(false);
        input.click(onScreen(field));
        ASSERT_TRUE(waitForColour(window, field, beneath.overlaidWith(map.lowBandFieldFocused)))
            << "the frequency field took no focus: " << colourAt(window, field).toDisplayString(false);
        keyboard.press("a", true);
        keyboard.type(juce::String(juce::roundToInt(typedHz)));
        keyboard.press("Return");
    }, releasedDb);
    EXPECT_NEAR(editedDb, releasedDb, 1.0) << "the typed frequency did not release the compression";

    desktop.requestClose(window);
    ASSERT_EQ(app.waitForExit(startTimeoutMs), 0) << app.errorOutput();
    auto restored = savedProcessor();
    ASSERT_NE(restored, nullptr);
    EXPECT_NEAR(plainParameter(*restored, "SC_Lo_freq"), typedHz, 0.05f);
}

// "Check for latest update..." where no name server answers: the probe waits on the lookup of
// its first site's host name, which holds on for longer than the test runs. Asked to end
// meanwhile, the program ends normally within the probe's stop bound, however long the lookup
// still takes.
TEST_F(UserFlows, EndsWithinTheProbesStopBoundWhileItsNameLookupHangs)
{
    ASSERT_TRUE(jack.isOpen()) << "no JACK server";
    const auto state = stateOf(*startingProcessor());
    const auto map = sorvane_test::mapUserFlows(state);

    constexpr int hangMs = sorvane_test::HangingNameLookup::outlastsTheTestMs;
    const auto lookups = home.getChildFile("lookups.log");
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    RunningApp app({ { "LD_PRELOAD", SORVANE_HANGING_LOOKUPS_LIBRARY },
                     { "SORVANE_HANGING_LOOKUPS", "*" },
                     { "SORVANE_HANGING_LOOKUPS_MS", juce::String(hangMs) },
                     { "SORVANE_HANGING_LOOKUPS_LOG", lookups.getFullPathName() },
                     // In the instrumented build the preloaded library comes before the
                     // sanitizer's runtime, which it then has to accept.
                     { "ASAN_OPTIONS", juce::String(asanOptions != nullptr ? asanOptions : "") + ":verify_asan_link_order=0" } });
    const auto window = start(app, jack.getSampleRate(), state);
    ASSERT_NE(window, 0u);
    ASSERT_FALSE(lookups.exists()) << "host names looked up before the update check: " << lookups.loadFileAsString();

    ASSERT_NO_FATAL_FAILURE(chooseFromMainMenu(window, map, "Check for latest update..."));
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return lookups.loadFileAsString().isNotEmpty(); }, startTimeoutMs))
        << "the update check looked up no host name\n" << app.errorOutput();

    const auto asked = juce::Time::getMillisecondCounter();
    EXPECT_TRUE(app.signal(SIGTERM));
    ASSERT_EQ(app.waitForExit(startTimeoutMs), 0) << app.errorOutput();
    // Beyond the probe's bound the program only ends as it always does, which takes seconds of
    // its own in the instrumented build on a busy machine; the lookup holds on for minutes.
    const auto tookMs = (int) (juce::Time::getMillisecondCounter() - asked);
    EXPECT_LT(tookMs, cmn::UpdateCommand::probeStopTimeoutMs + 30000) << "looked up: " << lookups.loadFileAsString();
    // The probe's thread, still in the lookup, was left behind: the program ended without
    // tearing down the state that thread may still reach.
    EXPECT_TRUE(app.errorOutput().contains("still running, left behind")) << app.errorOutput();
}
} // namespace
