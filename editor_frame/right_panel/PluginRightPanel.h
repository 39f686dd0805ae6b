#pragma once

#include <JuceHeader.h>

#include <memory>

namespace cmn
{

class PluginEditor;

// A 250 x 250 panel the editor can show at its right edge under the toolbar; it holds only a
// close button, which hides it.
class PluginRightPanel : public juce::Component
{
public:
    explicit PluginRightPanel(PluginEditor& editor);

    void paint(juce::Graphics&) override;
    void resized() override;

    juce::DrawableButton& getCloseButton() noexcept { return *closeButton; }

private:
    PluginEditor& editor;
    std::unique_ptr<juce::DrawableButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginRightPanel)
};

} // namespace cmn
