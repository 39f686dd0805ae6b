#pragma once

#include <JuceHeader.h>

namespace cmn
{

class PluginEditor;

// Base of the editor's content panels: the frame's default main panel is a plain PluginPanel,
// product main panels and the spectrum panel derive from it. Opaque, 250 x 250 when built,
// painted in the shared palette's 5th colour.
class PluginPanel : public juce::Component
{
public:
    explicit PluginPanel(PluginEditor& editor);
    ~PluginPanel() override = default;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Called once by the product's editor factory right after the panel is created; the
    // result is not used. The base has nothing to prepare.
    virtual bool initPanel();

    PluginEditor& getEditor() const noexcept { return editor; }

protected:
    PluginEditor& editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginPanel)
};

} // namespace cmn
