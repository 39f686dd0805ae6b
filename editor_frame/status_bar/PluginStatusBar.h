#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

#include "controls/level/LevelFader.h"


namespace cmn
{

class PluginEditor;

// The band along the bottom of the editor: the "INP" and "OUT" gain faders with their level
// bars, the bypass switch and room for one slider of the product's; a layout hook lets the
// product place more controls in the space that is left.
class PluginStatusBar : public juce::Component
{
public:
    class StatusBarSwitch;
    class BypassSwitch;
    class StatusBarSlider;

    using LayoutHook = std::function<void(PluginStatusBar&, juce::Rectangle<int>&)>;

    explicit PluginStatusBar(PluginEditor& editor);
    ~PluginStatusBar() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // Installs the product's slider (owned from here on), visible.
    void setProductSlider(StatusBarSlider* slider);
    StatusBarSlider* getProductSlider() const noexcept { return productSlider.get(); }

    HorzLevelFader* getInputFader() const noexcept { return inputFader.get(); }
    HorzLevelFader* getOutputFader() const noexcept { return outputFader.get(); }
    BypassSwitch* getBypassSwitch() const noexcept { return bypassSwitch.get(); }
    PluginEditor& getEditor() noexcept { return editor; }

    // The level-bar background: the frame colour brightened by 1.1.
    static juce::Colour barBackgroundColour();

    LayoutHook layoutHook;

private:
    PluginEditor& editor;
    std::unique_ptr<HorzLevelFader> inputFader;
    std::unique_ptr<HorzLevelFader> outputFader;
    std::unique_ptr<BypassSwitch> bypassSwitch;
    std::unique_ptr<StatusBarSlider> productSlider;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginStatusBar)
};

// A toggle drawn as its text followed by one of two stacked image frames (off above, on below).
class PluginStatusBar::StatusBarSwitch : public juce::ToggleButton
{
public:
    StatusBarSwitch(const juce::String& text, const juce::Image& image);
    void paintButton(juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    // Where the last paint put the picture (empty when drawn as a plain toggle).
    juce::Rectangle<int> lastImageArea;

protected:
    juce::Image image;
};

class PluginStatusBar::BypassSwitch : public StatusBarSwitch
{
public:
    BypassSwitch();
};

// The product's slider with a bold label on its left, drawn like the level faders.
class PluginStatusBar::StatusBarSlider : public juce::Component
{
public:
    class SliderImpl;

    StatusBarSlider(PluginStatusBar& statusBar, const juce::String& name);
    ~StatusBarSlider() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    SliderImpl& getSlider() noexcept { return *slider; }
    int getLabelWidth() const;

    juce::Colour labelColour;

private:
    PluginStatusBar& statusBar;
    std::unique_ptr<SliderImpl> slider;
};

class PluginStatusBar::StatusBarSlider::SliderImpl : public juce::Slider
{
public:
    explicit SliderImpl(StatusBarSlider& owner);
    void paint(juce::Graphics&) override;

    StatusBarSlider& owner;
    juce::Image thumbImage;
};

} // namespace cmn
