#pragma once

#include <JuceHeader.h>

#include <memory>

namespace cmn
{

class StndlPluginFrameWnd;

// Content of the main window: owns the processor's editor, keeps its own size equal to the
// editor's, hands the editor's size limits to the window, shows the input-muted state in the
// editor's toolbar and gives the window the product's icon.
class StndlPluginClientWnd : public juce::Component,
                             private juce::Value::Listener,
                             private juce::ComponentListener
{
public:
    explicit StndlPluginClientWnd(StndlPluginFrameWnd& frame);
    ~StndlPluginClientWnd() override;

    void parentHierarchyChanged() override;
    void resized() override;

    void inputMutedChanged(bool muted);
    void notificationAreaClicked();

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

private:
    void valueChanged(juce::Value&) override;
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    void sizeToEditor();

    StndlPluginFrameWnd& owner;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Value inputMutedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StndlPluginClientWnd)
};

} // namespace cmn
