// The side-chain panel: the controls column in the standalone application and in a plug-in
// host, the panel's columns, the meter read-outs, the scales, the processing choice and the
// audition toggle with what it drives.
#include "editor_frame/status_bar/PluginStatusBar.h"
#include "product/editor/knee/AdvParamsPanel.h"
#include "product/editor/sidechain/HeadphonesIcon.h"
#include "product/editor/sidechain/SideChainPanel.h"
#include "tests/plugin_core/processor/TestProcessor.h"
#include "tests/product/editor/panels/PanelTestSupport.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WorkerBound.h"

namespace panel_test
{
namespace
{
// Builds one SideChainPanel on the shared editor. closePanels drops it so that PanelFixture's
// TearDown deletes it before the editor.
class SideChainPanelTest : public PanelFixture
{
protected:
    void closePanels() override { panel.reset(); }

    // Each call replaces the previous panel, so a test that makes a second panel destroys the
    // first.
    SideChainPanel& makePanel(int width = 1000, int height = 280)
    {
        panel = std::make_unique<SideChainPanel>(*editor);
        panel->setSize(width, height);
        return *panel;
    }

    // One synthetic event is passed straight to mouseDown and then mouseUp at the given point, so
    // a click needs neither a window nor the message loop.
    void click(juce::Component& c, juce::Point<int> at)
    {
        const auto e = mouseEvent(c, at.toFloat());
        c.mouseDown(e);
        c.mouseUp(e);
    }

    std::unique_ptr<SideChainPanel> panel;
};

TEST_F(SideChainPanelTest, ControlsColumnInTheStandaloneApplicationAndInAPluginHost)
{
    // The rows at a column width of 140: x = 8, 124 wide, 24 high; a plug-in host adds the
    // input switch and its 12-pixel gap on top.
    struct Row { bool standalone; int firstTop; };
    // Standalone, the level slider is the first row at y 40. In a host the input switch takes y 40
    // and every row moves down 36 (a 24-pixel row plus the 12-pixel gap) to start at 76.
    for (const Row row : { Row { true, 40 }, Row { false, 76 } })
    {
        // Held in a pointer so the standalone scope is entered only on the standalone pass; the
        // host pass runs with no scope at all.
        std::unique_ptr<ScopedStandalone> standalone;
        if (row.standalone)
            standalone = std::make_unique<ScopedStandalone>();
        auto& controls = makePanel().getControlsPanel();
        // The column starts at y 1, under the panel's one-pixel top line, and fills the remaining
        // 279 of the 280 rows.
        EXPECT_EQ(controls.getBounds(), juce::Rectangle<int>(0, 1, 140, 279));
        EXPECT_EQ(controls.getCaptionTop(), 8);

        const auto rowAt = [](int y) { return juce::Rectangle<int>(8, y, 124, 24); };
        const int top = row.firstTop;
        if (row.standalone)
        {
            EXPECT_EQ(controls.inputSwitch, nullptr);
        }
        else
        {
            ASSERT_NE(controls.inputSwitch, nullptr);
            EXPECT_EQ(controls.inputSwitch->getBounds(), rowAt(40));
            EXPECT_EQ(controls.inputSwitch->getTooltip(), "SideChain Input");
        }
        EXPECT_EQ(controls.levelSlider->getBounds(), rowAt(top));
        EXPECT_EQ(controls.levelScale->getBounds(), rowAt(top + 24));
        EXPECT_EQ(controls.auditionButton->getBounds(), rowAt(top + 48));
        // From the first row: the slider, its scale at +24, the audition button at +48. A 12-pixel
        // gap then leads to the processing label at +84 and its box at +108, and another gap to
        // the link slider at +144 and its scale at +168.
        EXPECT_EQ(controls.processingLabel->getBounds(), rowAt(top + 84));
        EXPECT_EQ(controls.processingBox->getBounds(), rowAt(top + 108));
        EXPECT_EQ(controls.linkSlider->getBounds(), rowAt(top + 144));
        EXPECT_EQ(controls.linkScale->getBounds(), rowAt(top + 168));
        // Reset inside the loop so the panel built under the standalone scope is gone before that
        // scope ends with the pass.
        panel.reset();
    }
}

TEST_F(SideChainPanelTest, ExternalInputSwitchDrivesItsParameter)
{
    // No ScopedStandalone is active here, so the panel is built for a plug-in host and has the
    // input switch.
    auto& controls = makePanel().getControlsPanel();
    ASSERT_NE(controls.inputSwitch, nullptr);
    EXPECT_FALSE(controls.inputSwitch->getToggleState());
    // (90,12) is in the switch's own coordinates. The click writes ext-side-chain at once, and
    // setting the parameter back to 0 turns the switch off again.
    click(*controls.inputSwitch, { 90, 12 });
    EXPECT_TRUE(controls.inputSwitch->getToggleState());
    EXPECT_EQ(plain("ext-side-chain"), 1.0f);
    setPlain("ext-side-chain", 0.0f);
    EXPECT_FALSE(controls.inputSwitch->getToggleState());
}

TEST_F(SideChainPanelTest, ColumnsOfAThousandByTwoHundredEightyPanel)
{
    auto& p = makePanel(1000, 280);
    EXPECT_TRUE(p.isOpaque());
    ASSERT_NE(p.getEqPanel(), nullptr);
    EXPECT_EQ(p.getControlsPanel().getBounds(), juce::Rectangle<int>(0, 1, 140, 279));
    // Left to right: controls 0-140, input meter 140-168, equaliser display 168-944, output meter
    // 944-972, gain reduction 972-1000.
    EXPECT_EQ(p.getEqPanel()->getBounds(), juce::Rectangle<int>(168, 1, 776, 279));

    struct Row { int index; int x; };
    for (const Row row : { Row { SideChainPanel::inputMeter, 140 }, Row { SideChainPanel::outputMeter, 944 },
                           Row { SideChainPanel::gainReductionMeter, 972 } })
    {
        const auto& record = p.getMeter(row.index);
        ASSERT_NE(record.meter, nullptr) << row.index;
        // Each meter column is split into a 14-pixel read-out strip at y 1 and the meter from y
        // 15, 251 high, ending at 266.
        EXPECT_EQ(record.readoutArea, juce::Rectangle<int>(row.x, 1, 28, 14)) << row.index;
        EXPECT_EQ(record.meter->getBounds(), juce::Rectangle<int>(row.x, 15, 28, 251)) << row.index;
        EXPECT_EQ(record.meter->backgroundColour, juce::Colour(0xff141009));
        EXPECT_TRUE(record.meter->isOpaque());
        EXPECT_EQ(record.meter->margins.left, 3.0f);
        EXPECT_EQ(record.meter->margins.right, 3.0f);
        EXPECT_EQ(record.meter->rangeTop.load(), 0.0f);
        EXPECT_EQ(record.meter->rangeBottom.load(), -72.0f);
    }
    // Each meter is bound to the processor's own meter object, compared as raw pointers.
    EXPECT_EQ(p.getMeter(SideChainPanel::inputMeter).meter->source, processor->scInputMeter.get());
    EXPECT_EQ(p.getMeter(SideChainPanel::outputMeter).meter->source, processor->scOutputMeter.get());
    EXPECT_EQ(p.getMeter(SideChainPanel::gainReductionMeter).meter->source, processor->grMeter.get());

    // A narrow panel runs out of width from the left: nothing is placed outside it.
    p.setSize(180, 280);
    EXPECT_EQ(p.getMeter(SideChainPanel::inputMeter).meter->getBounds().getX(), 140);
    EXPECT_EQ(p.getMeter(SideChainPanel::gainReductionMeter).meter->getBounds(), juce::Rectangle<int>(168, 15, 12, 251));
    EXPECT_EQ(p.getMeter(SideChainPanel::outputMeter).meter->getWidth(), 0);
    EXPECT_EQ(p.getEqPanel()->getWidth(), 0);
}

TEST_F(SideChainPanelTest, PanelPaintsItsLinesCaptionAndReadouts)
{
    auto& p = makePanel(1000, 280);
    auto image = snapshot(p);
    // Row 0 is the top line's colour blended over the background; near() allows small rounding
    // differences.
    EXPECT_TRUE(near(image.getPixelAt(500, 0), juce::Colour(0xff141009).overlaidWith(juce::Colour(SideChainPanel::topLineColour))));
    // (150,8) lies in the input meter's read-out strip, which stays plain background while
    // read-outs are off.
    EXPECT_EQ(image.getPixelAt(150, 8).getARGB(), 0xff141009u);  // read-out strip, empty
    EXPECT_EQ(image.getPixelAt(3, 200).getARGB(), 0xff17212bu);  // controls column
    EXPECT_TRUE(near(image.getPixelAt(3, 279),
                     juce::Colour(0xff17212b).overlaidWith(juce::Colour(SideChainPanel::ControlsPanel::bottomLineColour))));
    // The caption sits in the controls column's top rows; more than 20 bright pixels there show
    // that its text was drawn.
    EXPECT_GT(brightPixels(image, { 0, 9, 140, 26 }, 0.3f), 20);  // the caption
    EXPECT_EQ(brightPixels(image, { 140, 1, 28, 14 }, 0.2f), 0);   // no read-out yet

    // A click in a strip turns the read-outs on, one timerCallback fills their texts, and the new
    // snapshot shows ink in the strip.
    click(p, { 150, 8 });
    p.timerCallback();
    image = snapshot(p);
    EXPECT_GT(brightPixels(image, { 140, 1, 28, 14 }, 0.2f), 10);
}

TEST_F(SideChainPanelTest, ClickOnAReadoutStripShowsAndClearsTheLevels)
{
    auto& p = makePanel(1000, 280);
    const auto& in = p.getMeter(SideChainPanel::inputMeter);
    const auto& out = p.getMeter(SideChainPanel::outputMeter);
    const auto& gr = p.getMeter(SideChainPanel::gainReductionMeter);
    EXPECT_FALSE(p.areReadoutsOn());

    // Clicks outside the strips change nothing: in a meter, on the display, on the panel's top line.
    for (auto at : { juce::Point<int>(150, 100), juce::Point<int>(500, 8), juce::Point<int>(150, 0) })
    {
        // None of these points is inside a read-out strip, so each click must leave the read-outs
        // off.
        click(p, at);
        EXPECT_FALSE(p.areReadoutsOn()) << at.toString();
    }

    // (985,3) is in the gain-reduction strip at x 972-1000. A click in any one strip turns all
    // read-outs on and starts a 250 ms timer.
    click(p, { 985, 3 });  // the gain-reduction strip
    EXPECT_TRUE(p.areReadoutsOn());
    EXPECT_EQ(p.getTimerInterval(), 250);

    // The levels are written straight into the meters so the texts come from known values, rounded
    // to one decimal: -12.34 gives -12.3 and -30.06 gives -30.1.
    in.meter->overallValue = -12.34f;
    out.meter->overallValue = -30.06f;
    gr.meter->overallValue = -0.04f;
    p.timerCallback();
    EXPECT_EQ(in.readoutText, "-12.3");
    EXPECT_EQ(out.readoutText, "-30.1");
    EXPECT_EQ(gr.readoutText, "-0.0") << "a level just below 0 dB keeps its sign";

    // The next click on any strip stops and clears them at once.
    click(p, { 141, 14 });
    EXPECT_FALSE(p.areReadoutsOn());
    for (const auto* record : { &in, &out, &gr })
        EXPECT_TRUE(record->readoutText.isEmpty());
}

// When the audio device stops (it went away, or its JACK server died) the player releases the
// processor, and no more blocks come. Every level display then falls to silence instead of
// keeping the last levels: the side-chain and gain-reduction meters at once, the faders by
// their usual fall, the level curves with their analysers, the equaliser's conflict bars.
TEST_F(SideChainPanelTest, EveryLevelDisplayFallsToSilenceWhenTheAudioStops)
{
    // The release must stop every meter's and analyser's thread, however long a busy machine
    // keeps a pass: a meter still in its pass keeps its levels.
    const sorvane_test::LongWorkerStopBound bound;
    // Uses the default host layout; only the meters and the status bar's faders matter here.
    auto& p = makePanel();
    ASSERT_NE(editor->getStatusBar(), nullptr);
    // The input and output faders belong to the editor's status bar, not to this panel, but must
    // fall in the same way.
    const std::array<cmn::LevelFader*, 2> faders { editor->getStatusBar()->getInputFader(),
                                                   editor->getStatusBar()->getOutputFader() };
    const std::array<mtr::MeterEditor*, 3> meters { p.getMeter(SideChainPanel::inputMeter).meter.get(),
                                                    p.getMeter(SideChainPanel::outputMeter).meter.get(),
                                                    p.getMeter(SideChainPanel::gainReductionMeter).meter.get() };
    const auto updateMeters = [&]
    {
        for (auto* meter : meters)
        {
            meter->update();   // the first update makes the bars, the next one fills them
            meter->update();
        }
    };

    juce::AudioBuffer<float> block(2, 512);
    juce::MidiBuffer midi;
    double phase = 0.0;
    // Plays one 512-sample block of a 1 kHz sine at amplitude 0.5 on both channels. The phase
    // carries over between calls, so consecutive blocks join without a jump; each sample advances
    // it by 2π·1000/48000, about 0.131 rad.
    const auto playBlock = [&]
    {
        const double step = juce::MathConstants<double>::twoPi * 1000.0 / 48000.0;
        for (int i = 0; i < block.getNumSamples(); ++i, phase += step)
            for (int c = 0; c < 2; ++c)
                block.setSample(c, i, 0.5f * (float) std::sin(phase));
        processor->processBlock(block, midi);
    };

    // The side-chain meters measure on a thread of their own: play until both have the tone.
    ASSERT_TRUE(waitUntil([&]
    {
        // waitUntil calls this repeatedly, so blocks keep playing until both side-chain meters
        // read above -20 dB on channel 0; a 0.5 peak is about -6 dB.
        playBlock();
        return processor->scInputMeter->getLevel(0) > -20.0f && processor->scOutputMeter->getLevel(0) > -20.0f;
    }));
    updateMeters();
    for (auto* meter : { meters[0], meters[1] })
    {
        // Two bars, one for each channel of the stereo block; the first must already show the
        // tone.
        ASSERT_EQ(meter->bars.size(), 2);
        EXPECT_GT(meter->bars[0]->getValues().peak, -20.0f);
    }
    for (auto* fader : faders)
    {
        // The fader's timer is driven by hand so the test, not the message loop, decides when the
        // fader reads its level.
        fader->updateTimer->timerCallback();
        ASSERT_FALSE(fader->bars.isEmpty());
        EXPECT_GT(fader->bars[0]->barLevel, 0.1f);
    }
    auto& conflict = processor->eqController->processor->conflictAnalyzer;
    // Filling the curve and clearing newData by hand lets the checks after the release prove that
    // the release itself zeroed the curve and marked it as new.
    conflict.conflictCurve.fill(0.5f);   // as the conflict bars of a playing signal may be
    conflict.newData = false;

    // No more blocks are played after this line, so every change checked below has to come from
    // the release alone.
    processor->releaseResources();

    updateMeters();
    for (auto* meter : meters)
        for (auto* bar : meter->bars)
        {
            const auto v = bar->getValues();
            // Gain-reduction bars rest at 0, meaning no reduction, while every level bar must fall
            // to -96 dB or below.
            if (meter->source->isGainReduction)
            {
                EXPECT_EQ(v.peak, 0.0f);
                EXPECT_EQ(v.peakHold, 0.0f);
            }
            else
            {
                EXPECT_LE(juce::jmax(v.loudness, v.loudnessHold, v.peak, v.peakHold), -96.0f) << bar->channelIndex;
            }
        }

    for (auto* fader : faders)
    {
        // 200 timer ticks give the faders their usual fall time to reach exactly 0.
        for (int tick = 0; tick < 200; ++tick)
            fader->updateTimer->timerCallback();
        for (auto* bar : fader->bars)
            EXPECT_EQ(bar->barLevel, 0.0f);
    }

    // An analyser may be absent; when one exists, its level must have fallen to -100 dB or below.
    for (const auto& analyser : { processor->getInputAnalyser(), processor->getOutputAnalyser() })
        EXPECT_TRUE(analyser == nullptr || analyser->level.load() <= -100.0f);

    EXPECT_TRUE(conflict.newData.load());
    EXPECT_TRUE(std::all_of(conflict.conflictCurve.begin(), conflict.conflictCurve.end(), [](float v) { return v == 0.0f; }));
}

TEST_F(SideChainPanelTest, ScalesAndLabelsReadTheirTexts)
{
    auto& controls = makePanel().getControlsPanel();
    struct Row
    {
        peq::LinearSliderLabel* scale;
        const char* left;
        const char* centre;
        const char* right;
    };
    // A null text means that label must not exist: the link scale has no centre text, and the
    // processing label has only a centre one.
    const Row rows[] = {
        { controls.levelScale.get(), "-30", "0 dB", "+30" },
        { controls.linkScale.get(), "0%", nullptr, "100%" },
        { controls.processingLabel.get(), nullptr, "SC processing:", nullptr },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.scale->isOpaque(), true);
        const std::pair<peq::TextLabel*, const char*> parts[] = {
            { row.scale->leftLabel.get(), row.left },
            { row.scale->centreLabel.get(), row.centre },
            { row.scale->rightLabel.get(), row.right },
        };
        for (const auto& [label, text] : parts)
        {
            if (text == nullptr)
            {
                EXPECT_EQ(label, nullptr);
                continue;
            }
            ASSERT_NE(label, nullptr) << text;
            EXPECT_EQ(label->getText(), text);
            // Each label that exists draws its text at a scale of 0.9.
            EXPECT_EQ(label->getLabelLookAndFeel().textScale.load(), 0.9f) << text;
        }
    }
    // testFlags allows other flags, such as vertical centring, beside left and right.
    EXPECT_TRUE(controls.levelScale->leftLabel->getJustificationType().testFlags(juce::Justification::left));
    EXPECT_EQ(controls.levelScale->centreLabel->getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE(controls.levelScale->rightLabel->getJustificationType().testFlags(juce::Justification::right));

    EXPECT_EQ(controls.levelSlider->captionLabel.getText(), "SideChain Level");
    EXPECT_EQ(controls.levelSlider->getTooltip(), "SideChain Level");
    EXPECT_EQ(controls.linkSlider->captionLabel.getText(), "Channel link");
}

TEST_F(SideChainPanelTest, SlidersAreBoundToLevelAndLink)
{
    auto& controls = makePanel().getControlsPanel();
    setPlain("sc_level", 12.0f);
    // sc_level's text carries a sign and a unit, so 12 reads as +12 dB.
    EXPECT_EQ(controls.levelSlider->formatValueText(controls.levelSlider->slider), "+12 dB");
    setPlain("sc_ch_link", 40.0f);
    EXPECT_EQ(controls.linkSlider->slider.getValue(), 40.0);
    // sendNotificationSync writes the parameter before the next line reads it, in both directions
    // of the binding.
    controls.linkSlider->slider.setValue(75.0, juce::sendNotificationSync);
    EXPECT_EQ(plain("sc_ch_link"), 75.0f);
    controls.levelSlider->slider.setValue(-6.0, juce::sendNotificationSync);
    EXPECT_EQ(plain("sc_level"), -6.0f);
}

TEST_F(SideChainPanelTest, ProcessingComboDrivesTheProcessingMode)
{
    auto& box = *makePanel().getControlsPanel().processingBox;
    EXPECT_EQ(box.getTooltip(), "Processing");
    ASSERT_EQ(box.getNumItems(), 5);
    const char* names[] = { "Stereo", "Mid Only", "Side Only", "Mid to Side", "Side to Mid" };
    for (int i = 0; i < 5; ++i)
    {
        // Item ids start at 1 while sc_processing starts at 0, so id n writes n - 1.
        EXPECT_EQ(box.getItemId(i), i + 1);
        EXPECT_EQ(box.getItemText(i), names[i]);
    }
    EXPECT_EQ(box.getSelectedId(), 1);
    // The combo's look-and-feel takes the editor as its menu parent, one of the things the test
    // editor has to supply.
    EXPECT_EQ(box.getComboLookAndFeel().menuParent, editor.get());

    // Ids in mixed order, so that every selection is a real change from the previous one.
    for (int id : { 4, 2, 5, 1 })
    {
        box.setSelectedId(id, juce::sendNotificationSync);
        EXPECT_EQ(plain("sc_processing"), (float) (id - 1)) << id;
        // The dispatch reaches the normal engine's side-chain mode.
        processor->handleAsyncUpdate();
        EXPECT_EQ(processor->normalEngine->sideChainMode.load(), id - 1) << id;
    }
    // Parameter value 2 maps back to id 3, Side Only.
    setPlain("sc_processing", 2.0f);
    EXPECT_EQ(box.getSelectedId(), 3);
}

TEST_F(SideChainPanelTest, AuditionToggleLightsAndDrivesTheProcessorsAudition)
{
    processor->setAudition(true);  // left over from elsewhere: a new panel starts with it off
    auto& p = makePanel(1000, 280);
    auto& button = *p.getControlsPanel().auditionButton;
    EXPECT_FALSE(processor->isAuditioning());
    EXPECT_FALSE(button.getToggleState());
    EXPECT_EQ(button.getName(), "A");
    EXPECT_EQ(button.getTooltip(), "SideChain audition");
    // The parameter tree's XML is kept to show later that auditioning changed no parameter.
    const auto stateBefore = processor->parameters.copyState().toXmlString();

    // The icon's pixels in a picture of the button.
    const auto iconColours = [&] {
        const auto image = snapshot(button);
        const auto area = button.iconArea().toNearestInt();
        // Starts from a default Colour, transparent black with brightness 0, so any lit pixel
        // replaces it.
        juce::Colour brightest;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getBrightness() > brightest.getBrightness())
                    brightest = image.getPixelAt(x, y);
        return brightest;
    };
    const auto offColour = iconColours();

    // (60,12) is inside the button in its own coordinates; each click flips both the toggle and
    // the processor's audition.
    click(button, { 60, 12 });
    EXPECT_TRUE(button.getToggleState());
    EXPECT_TRUE(processor->isAuditioning());
    const auto onColour = iconColours();
    EXPECT_NEAR(onColour.getRed(), 0x42, 12);
    EXPECT_NEAR(onColour.getGreen(), 0xa2, 12);
    EXPECT_NEAR(onColour.getBlue(), 0xc8, 12);
    EXPECT_NE(offColour.getARGB(), onColour.getARGB());
    // No parameter moved: audition is not part of the saved state.
    EXPECT_EQ(processor->parameters.copyState().toXmlString(), stateBefore);

    click(button, { 60, 12 });
    EXPECT_FALSE(button.getToggleState());
    EXPECT_FALSE(processor->isAuditioning());

    // A panel that goes while auditioning takes the audition with it.
    click(button, { 60, 12 });
    ASSERT_TRUE(processor->isAuditioning());
    // Only the panel's destruction ends the audition here; no click comes in between.
    panel.reset();
    EXPECT_FALSE(processor->isAuditioning());
}

TEST_F(SideChainPanelTest, WithoutTheProductsProcessorBothPanelsShowUnboundControls)
{
    // test::TestProcessor is not the product's processor, so both panels build unbound: no
    // equaliser display, no meters and empty read-out areas, but the same control layout.
    test::TestProcessor other;
    {
        PanelEditor otherEditor(other);
        SideChainPanel sideChain(otherEditor);
        sideChain.setSize(1000, 280);
        EXPECT_EQ(sideChain.getProcessor(), nullptr);
        EXPECT_EQ(sideChain.getEqPanel(), nullptr);
        for (int i = 0; i < SideChainPanel::numMeters; ++i)
        {
            EXPECT_EQ(sideChain.getMeter(i).meter, nullptr);
            EXPECT_TRUE(sideChain.getMeter(i).readoutArea.isEmpty());
        }
        // The controls still stand in their column; clicks never start read-outs.
        auto& controls = sideChain.getControlsPanel();
        EXPECT_EQ(controls.getBounds(), juce::Rectangle<int>(0, 1, 140, 279));
        // 76 is the host layout's first row, since no ScopedStandalone is active.
        EXPECT_EQ(controls.levelSlider->getBounds(), juce::Rectangle<int>(8, 76, 124, 24));
        // (150,1) would be inside the input strip on a bound panel, yet with no meters no click
        // can start read-outs.
        click(sideChain, { 150, 1 });
        click(sideChain, { 500, 100 });
        EXPECT_FALSE(sideChain.areReadoutsOn());
        // The audition toggle still flips even though it has no processor to drive.
        click(*controls.auditionButton, { 60, 12 });
        EXPECT_TRUE(controls.auditionButton->getToggleState());
        // Moving unbound sliders, including to their maximum, must run without reaching any
        // parameter.
        controls.levelSlider->slider.setValue(controls.levelSlider->slider.getMaximum(), juce::sendNotificationSync);

        AdvParamsPanel knee(otherEditor);
        EXPECT_EQ(knee.getProcessor(), nullptr);
        knee.setSize(1000, 36);
        EXPECT_EQ(knee.getSlider(2).getBounds(), juce::Rectangle<int>(420, 6, 140, 24));
        knee.getSlider(0).slider.setValue(knee.getSlider(0).slider.getMaximum(), juce::sendNotificationSync);
    }
    // Messages posted by the unbound controls are delivered after the panels and editor are gone
    // but while the processor they were built on still exists.
    sorvane_test::flushMessages(20);
}

TEST(HeadphonesIcon, CupsAndHeadbandOnTheSquare)
{
    // The outline lies within 640 to 9600 across and 1280 to 7680 down in path units, filled with
    // non-zero winding.
    const auto path = sorvane_icons::headphonesPath();
    EXPECT_TRUE(path.isUsingNonZeroWinding());
    const auto bounds = path.getBounds();
    EXPECT_NEAR(bounds.getX(), 640.0f, 1.0f);
    EXPECT_NEAR(bounds.getRight(), 9600.0f, 1.0f);
    EXPECT_NEAR(bounds.getY(), 1280.0f, 1.0f);
    EXPECT_NEAR(bounds.getBottom(), 7680.0f, 1.0f);

    struct Row { float x, y; bool inside; const char* what; };
    // Points on the cups and headband and in the gaps between them check the fill itself, not only
    // the bounds.
    const Row rows[] = {
        { 1600, 5760, true, "left cup" },
        { 8640, 5760, true, "right cup" },
        // 150 units in from both edges of a corner: inside a 320 rounding, outside a 1280 one.
        { 2410, 3990, true, "left cup's inner top, nearly square" },
        { 790, 3990, false, "left cup's outer top, rounded away" },
        { 9580, 7660, false, "right cup's outer bottom, rounded away" },
        { 5120, 1600, true, "headband at the top" },
        { 5120, 2200, false, "under the headband" },
        { 5120, 5120, false, "between the cups" },
        { 2343, 3500, true, "headband's inner edge, left" },
        { 7897, 3560, false, "inside the headband's inner edge, right" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(path.contains(row.x, row.y), row.inside) << row.what;

    // The serialised form loads back into the same outline.
    const auto data = sorvane_icons::headphonesPathData();
    juce::Path loaded;
    // loadPathFromData reads juce::Path's binary form; equal bounds and a point inside a cup show
    // the same outline came back.
    loaded.loadPathFromData(data.getData(), data.getSize());
    EXPECT_EQ(loaded.getBounds(), bounds);
    EXPECT_TRUE(loaded.contains(1600, 5760));
}
} // namespace
} // namespace panel_test
