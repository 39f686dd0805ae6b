/*
 * Builds the side-chain strip: the constructor makes the equaliser display from the processor's eq
 * controller, the controls column, and up to three meters fed by the processor's meter sources.
 * resized places the controls on the left, the input meter beside them, and the gain-reduction and
 * output meters from the right edge. The equaliser display fills what remains. A click on a
 * meter's read-out strip starts or stops a timer that copies each meter's value into text that
 * paint draws. The controls bind to the processor's parameters through attachments, except
 * audition, which is pushed to the processor directly on each click.
 */
#include "product/editor/sidechain/SideChainPanel.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/editor/PluginEditor.h"
#include "product/editor/sidechain/HeadphonesIcon.h"
#include "product/editor/style/ProductStyle.h"
#include "product/processor/SorvaneProcessor.h"
#include "product/processor/params/FloatParamBase.h"

namespace
{
// Every control's background comes from the shared look-and-feel's editor colour.
juce::Colour controlBackground()
{
    return cmn::PluginLookAndFeel::getInstance()->editorColour;
}

// Each text label may be null, because a scale built from fewer texts lacks some of them.
void setTextScale(peq::LinearSliderLabel& label, float scale)
{
    for (auto* text : { label.leftLabel.get(), label.centreLabel.get(), label.rightLabel.get() })
        if (text != nullptr)
            text->getLabelLookAndFeel().textScale = scale;
}

// Scales get the control background and text drawn at 0.9 of the normal size.
std::unique_ptr<peq::LinearSliderLabel> makeScale(const juce::StringArray& texts, peq::UIBase& style)
{
    auto scale = std::make_unique<peq::LinearSliderLabel>(texts, style);
    scale->setBackground(controlBackground());
    setTextScale(*scale, 0.9f);
    return scale;
}

std::unique_ptr<peq::LinearSlider> makeSlider(const char* caption, peq::UIBase& style, int valueTextMode)
{
    auto slider = std::make_unique<peq::LinearSlider>(caption, style);
    slider->setBackground(controlBackground());
    slider->setValueTextMode(valueTextMode);
    return slider;
}
} // namespace

//==============================================================================
SideChainPanel::SideChainPanel(cmn::PluginEditor& e)
    : editor(e), processor(dynamic_cast<SorvaneProcessor*>(&e.getProcessor())), style(0, 18.0f)
{
    // The product style is applied before any child is built from the style.
    sorvane_style::applyProductStyle(style);
    setOpaque(true);

    // The toggle starts off, and so does what it drives.
    if (processor != nullptr)
        processor->setAudition(false);

    // Without a processor or an eq controller there is no equaliser display. Layout and meter
    // setup then skip it.
    if (processor != nullptr && processor->eqController != nullptr)
        eqPanel = std::make_unique<peq::ProEqPanel>(editor.getRenderManager(), *processor->eqController, style);

    controlsPanel = std::make_unique<ControlsPanel>(*this, style);

    if (processor != nullptr)
    {
        // The sources are ordered as the MeterIndex values: input, output, gain reduction.
        const std::array<mtr::IMeterProcessor*, numMeters> sources { processor->scInputMeter.get(),
                                                                    processor->scOutputMeter.get(),
                                                                    processor->grMeter.get() };
        for (size_t i = 0; i < meters.size(); ++i)
        {
            // A missing source leaves that record's meter null. Layout, the timer and teardown all
            // skip null meters.
            if (sources[i] == nullptr)
                continue;
            auto meter = std::make_unique<mtr::MeterEditor>(editor.getRenderManager(), sources[i]);
            meter->backgroundColour = style.getSchemeColour(1);
            meter->setOpaque(true);
            meter->margins.left = 3.0f;
            meter->margins.right = 3.0f;
            if (eqPanel != nullptr)
            {
                // The meters take the analyser's level range, so they share the equaliser
                // display's scale.
                const auto range = eqPanel->getAnalyserLevelRange();
                meter->rangeTop = range.getEnd();
                meter->rangeBottom = range.getStart();
            }
            meters[i].meter = std::move(meter);
        }
    }

    addAndMakeVisible(*controlsPanel);
    if (eqPanel != nullptr)
        addAndMakeVisible(*eqPanel);
    for (auto& record : meters)
        if (record.meter != nullptr)
            addAndMakeVisible(*record.meter);
}

SideChainPanel::~SideChainPanel()
{
    // The timer stops first, so no tick reads a meter during teardown. Audition is switched off
    // only if the toggle is lit.
    stopTimer();
    if (processor != nullptr && controlsPanel->auditionButton != nullptr
        && controlsPanel->auditionButton->getToggleState())
        processor->setAudition(false);

    // The controls and their attachments go before the equaliser display and the meters.
    controlsPanel.reset();
    eqPanel.reset();
    for (auto& record : meters)
        record.meter.reset();
}

juce::String SideChainPanel::readoutTextFor(float decibels)
{
    // Rounds to one decimal place, so -12.34 shows as "-12.3".
    return juce::String(decibels, 1);
}

void SideChainPanel::mouseDown(const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    // Clicks outside every read-out strip are ignored. Strips of missing meters stay empty and
    // never match.
    const bool onReadout = std::any_of(meters.begin(), meters.end(),
                                       [&](const MeterRecord& r) { return r.readoutArea.contains(position); });
    if (! onReadout)
        return;

    if (isTimerRunning())
    {
        // Switching off clears every text and repaints. Switching on shows nothing until the first
        // tick, 250 ms later.
        stopTimer();
        for (auto& record : meters)
            record.readoutText.clear();
        repaint();
    }
    else
    {
        startTimer(readoutIntervalMs);
    }
}

void SideChainPanel::timerCallback()
{
    for (auto& record : meters)
    {
        if (record.meter == nullptr)
            continue;
        record.readoutText = readoutTextFor(record.meter->overallValue);
        // Only the part of the strip inside the panel is repainted. Strips of missing meters are
        // empty and skipped.
        const auto area = record.readoutArea.getIntersection(getLocalBounds());
        if (! area.isEmpty())
            repaint(area);
    }
}

void SideChainPanel::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(style.getSchemeColour(1));
    g.setColour(juce::Colour(topLineColour));
    g.fillRect(0, 0, w, juce::jmin(h, 1));

    // All read-outs take their font from the input meter's strip, 2 pixels less than its height.
    // When that strip is empty, the result is -2 and nothing is drawn.
    const int fontHeight = meters[inputMeter].readoutArea.getHeight() - 2;
    if (fontHeight <= 0)
        return;
    g.setFont((float) fontHeight);
    g.setColour(juce::Colour(readoutColour));
    for (auto& record : meters)
        if (record.readoutText.isNotEmpty())
            g.drawText(record.readoutText, record.readoutArea.toFloat(), juce::Justification::centred, true);
}

void SideChainPanel::resized()
{
    const float s = style.getBaseSize();
    auto area = getLocalBounds();
    area.removeFromTop(juce::jmin(area.getHeight(), 1));

    // The controls column is 10 base sizes wide, so s = 18 gives 180 pixels. It is clamped to the
    // width available.
    controlsPanel->setBounds(area.removeFromLeft(juce::jmin(area.getWidth(), juce::roundToInt(10.0f * s))));

    const int p = eqPanel != nullptr ? juce::roundToInt(eqPanel->getStyle().getBaseSize()) : 0;
    // Meter columns are 2 base sizes wide. Each strip above and below a meter is one equaliser
    // base size high, or 0 without the equaliser display.
    const int m = juce::roundToInt(2.0f * s);

    const auto placeMeter = [&](MeterRecord& record, bool fromLeft)
    {
        if (record.meter == nullptr)
            return;
        const int columnWidth = juce::jmin(area.getWidth(), m);
        auto column = fromLeft ? area.removeFromLeft(columnWidth) : area.removeFromRight(columnWidth);
        record.readoutArea = column.removeFromTop(juce::jmin(column.getHeight(), p));
        column.removeFromBottom(juce::jmin(column.getHeight(), p));
        record.meter->setBounds(column);
    };

    // Gain reduction is taken first from the right, so it ends up rightmost, with the output meter
    // to its left.
    placeMeter(meters[inputMeter], true);
    placeMeter(meters[gainReductionMeter], false);
    placeMeter(meters[outputMeter], false);

    if (eqPanel != nullptr)
        eqPanel->setBounds(area);
}

//==============================================================================
SideChainPanel::ControlsPanel::ControlsPanel(SideChainPanel& o, peq::UIBase& s) : owner(o), style(&s)
{
    setOpaque(true);
    // The tree is null when there is no processor. Each control then stays unbound.
    auto* tree = parameterTree();
    const auto accent = style->accent;

    // The side chain can come from outside only where a plug-in host offers the bus.
    if (! cmn::PluginEditor::isStandaloneApplication())
    {
        inputSwitch = std::make_unique<peq::SwitchButton>(*style, juce::StringArray { "Int", "Ext" });
        inputSwitch->setTooltip("SideChain Input");
        inputSwitch->setBackground(controlBackground());
        inputSwitch->setOnColour(accent);
        // An attachment is made only when the tree has the parameter, so a missing id leaves the
        // switch unbound.
        if (tree != nullptr && tree->getParameter("ext-side-chain") != nullptr)
            buttonAttachments.push_back(
                std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(*tree, "ext-side-chain", *inputSwitch));
        addAndMakeVisible(*inputSwitch);
    }

    levelSlider = makeSlider("SideChain Level", *style, peq::LinearSlider::decibelMode);
    levelSlider->setTooltip("SideChain Level");
    attachSlider(levelSlider->slider, "sc_level");
    addAndMakeVisible(*levelSlider);

    levelScale = makeScale({ "-30", "0 dB", "+30" }, *style);
    addAndMakeVisible(*levelScale);

    auditionButton = peq::makePathButton("A", *style);
    const auto icon = sorvane_icons::headphonesPathData();
    // The icon's outline is loaded with a transparent colour.
    auditionButton->setPathData(icon.getData(), icon.getSize(), juce::Colour(0x00000000));
    auditionButton->setTooltip("SideChain audition");
    auditionButton->setBackground(controlBackground());
    auditionButton->setOnColour(accent);
    // A click toggles the state before onClick runs, so the processor receives the new state. The
    // processor is looked up again on each click.
    auditionButton->setClickingTogglesState(true);
    auditionButton->onClick = [this]
    {
        if (auto* processor = owner.getProcessor())
            processor->setAudition(auditionButton->getToggleState());
    };
    addAndMakeVisible(*auditionButton);

    processingBox = std::make_unique<peq::RegularCombobox>(*style, &owner.getEditor(), sideChainProcessingChoices());
    processingBox->setTooltip("Processing");
    if (tree != nullptr && tree->getParameter("sc_processing") != nullptr)
        boxAttachments.push_back(
            std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(*tree, "sc_processing", *processingBox));
    addAndMakeVisible(*processingBox);

    processingLabel = makeScale({ "SC processing:" }, *style);
    addAndMakeVisible(*processingLabel);

    linkSlider = makeSlider("Channel link", *style, 0);
    attachSlider(linkSlider->slider, "sc_ch_link");
    addAndMakeVisible(*linkSlider);

    linkScale = makeScale({ "0%", "100%" }, *style);
    addAndMakeVisible(*linkScale);
}

SideChainPanel::ControlsPanel::~ControlsPanel()
{
    // Attachments go first, each list from its last entry, while their controls still exist.
    while (! boxAttachments.empty())
        boxAttachments.pop_back();
    while (! sliderAttachments.empty())
        sliderAttachments.pop_back();
    while (! buttonAttachments.empty())
        buttonAttachments.pop_back();

    // After the attachments, the controls are released in reverse order of creation.
    processingLabel.reset();
    processingBox.reset();
    auditionButton.reset();
    linkScale.reset();
    linkSlider.reset();
    levelScale.reset();
    levelSlider.reset();
    inputSwitch.reset();
}

juce::AudioProcessorValueTreeState* SideChainPanel::ControlsPanel::parameterTree() const
{
    auto* processor = owner.getProcessor();
    return processor != nullptr ? &processor->parameters : nullptr;
}

void SideChainPanel::ControlsPanel::attachSlider(juce::Slider& slider, const juce::String& parameterId)
{
    auto* tree = parameterTree();
    if (tree == nullptr || tree->getParameter(parameterId) == nullptr)
        return;
    sliderAttachments.push_back(std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(*tree, parameterId, slider));
}

void SideChainPanel::ControlsPanel::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto& laf = *cmn::PluginLookAndFeel::getInstance();
    g.fillAll(laf.editorColour);

    const int t = juce::jmin(h, 1);
    g.setColour(juce::Colour(bottomLineColour));
    g.fillRect(0, h - t, w, t);

    // The caption row starts at the captionTop found by the last layout, clamped above the bottom
    // line, and is at most captionHeight tall.
    const int c = juce::jmin(h - t, captionTop);
    g.setColour(laf.mainTextColour.withAlpha((juce::uint8) 0x80));
    g.setFont(juce::Font(18.0f, juce::Font::plain));
    g.drawText("Side Chain", 0, c, w, juce::jmin(h - t - c, captionHeight), juce::Justification::centred, true);
}

void SideChainPanel::ControlsPanel::resized()
{
    const float s = style->getBaseSize();
    // For s = 18: a margin of 11, rows of 31 (30.6 rounded), gaps of 15, and 7 below the caption.
    const int m = juce::roundToInt(0.6f * s);
    const int rh = juce::roundToInt(1.7f * s);
    const int gap = rh / 2;
    captionTop = m;

    // The content area is inset by the margin on every side and is never negative.
    juce::Rectangle<int> area(m, m, juce::jmax(getWidth() - 2 * m, 0), juce::jmax(getHeight() - 2 * m, 0));
    area.removeFromTop(juce::jmin(area.getHeight(), captionHeight));
    area.removeFromTop(juce::jmin(area.getHeight(), rh / 4));

    const auto place = [&](juce::Component* c)
    {
        // Every row is clamped to the remaining height, so once the space runs out, later controls
        // get zero height.
        if (c != nullptr)
            c->setBounds(area.removeFromTop(juce::jmin(area.getHeight(), rh)));
    };
    const auto skip = [&] { area.removeFromTop(juce::jmin(area.getHeight(), gap)); };

    if (inputSwitch != nullptr)
    {
        place(inputSwitch.get());
        skip();
    }
    if (levelSlider != nullptr)
    {
        place(levelSlider.get());
        // A scale sits directly under its slider. The gap is used only when the scale is missing.
        if (levelScale != nullptr)
            place(levelScale.get());
        else
            skip();
    }
    if (auditionButton != nullptr)
    {
        place(auditionButton.get());
        skip();
    }
    if (processingBox != nullptr)
    {
        // The label row goes above the combo box. place skips it if it is null.
        place(processingLabel.get());
        place(processingBox.get());
        skip();
    }
    if (linkSlider != nullptr)
    {
        // The last group gets no trailing gap.
        place(linkSlider.get());
        place(linkScale.get());
    }
}
