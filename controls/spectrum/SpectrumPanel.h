#pragma once

#include <JuceHeader.h>

#include <memory>

#include "controls/spectrum/SpectrumComp.h"
#include "editor_frame/panel/PluginPanel.h"

namespace cmn
{

class PluginProcessor;

// A panel holding one SpectrumComp, with a left margin for the level labels (while the level
// grid is on) and a bottom margin for the frequency labels (while the frequency grid is on),
// both painted here. Build it after the editor has started the processor's display analysers:
// the display takes its curves from the analysers of that moment.
//
// The display is drawn through the editor's renderer and reads the editor's processor; both
// are passed in, so the panel needs nothing else of the editor.
class SpectrumPanel : public PluginPanel
{
public:
    SpectrumPanel (PluginEditor& editor, juce::Render3DManager& renderer, PluginProcessor& processor);
    ~SpectrumPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int labelMargin = 24;
    static constexpr int frequencyLabelHeight = 20;
    static constexpr float labelFontHeight = 13.0f;

    // The box of the level label of a grid line, in panel coordinates.
    juce::Rectangle<int> levelLabelBox (const SpectrumComp::DbLine& line) const;
    // The box of the frequency label of a grid frequency, in panel coordinates.
    juce::Rectangle<int> frequencyLabelBox (float frequency) const;

    std::unique_ptr<SpectrumComp> comp;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumPanel)
};

} // namespace cmn
