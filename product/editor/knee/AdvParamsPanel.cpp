/*
 * Builds the three knee sliders from a table, attaching each one to its parameter when the
 * processor is a SorvaneProcessor that has it. It paints the background, a one-pixel top line and
 * the "Knee:" caption, and lays the sliders out left to right after the caption zone. The
 * attachments refer to the sliders, so the destructor drops them first.
 */
#include "product/editor/knee/AdvParamsPanel.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/editor/PluginEditor.h"
#include "product/editor/style/ProductStyle.h"
#include "product/processor/SorvaneProcessor.h"

namespace
{
struct SliderSpec
{
    const char* caption;
    const char* tooltip;
    const char* parameterId;
    bool decibels;
};

// The table order is the index getSlider uses.
constexpr SliderSpec sliderSpecs[AdvParamsPanel::numSliders] = {
    { "Depth", "Knee Depth", "knee_depth", false },
    { "Slope", "Knee Slope", "knee_slope", false },
    { "Range", "Knee Range", "knee_range", true },
};

constexpr juce::uint32 topLineColour = 0x40747175;
} // namespace

AdvParamsPanel::AdvParamsPanel(cmn::PluginEditor& e)
    : editor(e), processor(dynamic_cast<SorvaneProcessor*>(&e.getProcessor())), style(0, 18.0f)
{
    sorvane_style::applyProductStyle(style);
    setOpaque(true);

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const auto& spec = sliderSpecs[i];
        auto slider = std::make_unique<peq::LinearSlider>(spec.caption, style);
        slider->setBackground(style.getSchemeColour(1));
        if (spec.decibels)
            slider->setValueTextMode(peq::LinearSlider::decibelMode);
        slider->setTooltip(spec.tooltip);
        // Without the parameter, the slider is still shown but stays unattached.
        if (processor != nullptr && processor->parameters.getParameter(spec.parameterId) != nullptr)
            attachments.push_back(std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
                processor->parameters, spec.parameterId, slider->slider));
        addAndMakeVisible(*slider);
        sliders[i] = std::move(slider);
    }
}

AdvParamsPanel::~AdvParamsPanel()
{
    while (! attachments.empty())
        attachments.pop_back();
    // The sliders are destroyed in reverse order, after every attachment has gone.
    for (auto it = sliders.rbegin(); it != sliders.rend(); ++it)
        it->reset();
}

// t is the top line (1 px, or 0 at zero height) and r is the height below it. For a height of 36
// and a zone of 100: t = 1, r = 35, giving x 17.5, y 9.75, width 65, height 17.5.
juce::Rectangle<float> AdvParamsPanel::captionBox(int width, int height, int zone)
{
    const float t = (float) juce::jmin(height, 1);
    const float r = (float) height - t;
    const float w = (float) juce::jmin(width, zone);
    return { r / 2.0f, t + r / 4.0f, juce::jmax(0.0f, w - r), juce::jmax(0.0f, r / 2.0f) };
}

void AdvParamsPanel::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto& laf = *cmn::PluginLookAndFeel::getInstance();

    g.fillAll(laf.editorColour);
    g.setColour(juce::Colour(topLineColour));
    g.fillRect(0, 0, w, juce::jmin(h, 1));

    g.setColour(laf.mainTextColour.withAlpha((juce::uint8) 0x80));
    g.setFont(juce::Font(19.0f, juce::Font::plain));
    g.drawText("Knee:", captionBox(w, h, captionWidth), juce::Justification::centredRight, true);
}

void AdvParamsPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // 1.7 base sizes; a base size of 18 gives 31.
    const int sh = juce::roundToInt(style.getBaseSize() * 1.7f);

    // The caption zone is up to 100 px, and the next paint uses it.
    captionWidth = juce::jmin(w, 100);
    int x = captionWidth;
    int free = w - captionWidth;

    for (auto& slider : sliders)
    {
        if (slider == nullptr)
            continue;
        // Each slider gets up to 140 px and each gap up to 20 px, both clamped to the width left.
        // With w = 300: caption 100, sliders 140 at 100, 40 at 260 and 0 at 300.
        const int sw = juce::jmin(free, 140);
        slider->setBounds(x, (h - sh) / 2, sw, sh);
        x += sw;
        free -= sw;
        const int gap = juce::jmin(free, 20);
        x += gap;
        free -= gap;
    }
}
