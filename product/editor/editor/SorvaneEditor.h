#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

#include "editor_frame/control_panel/PluginControlPanelFrame.h"
#include "editor_frame/editor/PluginEditor.h"
#include "product/editor/editor/SorvaneLookAndFeel.h"

// The compressor's editor: the framework editor filled with the product's main panel (plot,
// knee panel, side-chain panel), its knob panel in a control-panel frame that carries the four
// plot toggles, a "Mix" slider for "dry_wet" in the status bar, the product's size limits and
// its update checker. While it exists the product look and feel is the application's default.
class SorvaneEditor : public cmn::PluginEditor
{
public:
    class ControlPanelFrameImpl;

    explicit SorvaneEditor(cmn::PluginProcessor& processor);
    ~SorvaneEditor() override;

    int getLogoResourceId() override { return 1; }
    void getSizeLimits(int& minW, int& minH, int& maxW, int& maxH) override;
    cmn::PluginPanel* createMainPanel() override;
    cmn::PluginControlPanel* createControlPanel() override;
    cmn::PluginControlPanelFrame* createControlPanelFrame(cmn::PluginEditor& editor, cmn::PluginControlPanel& panel) override;

    // The size a new editor opens at on a display whose user area is `userArea`, before the
    // size limits: min(1500, W - 40) x min(870, H - 40), or the saved size when both values
    // are saved (neither is -1).
    static juce::Point<int> firstSize(juce::Rectangle<int> userArea, int savedWidth, int savedHeight);

    // The user area of the primary display; tests replace the source.
    using DisplayAreaSource = std::function<juce::Rectangle<int>()>;
    static juce::Rectangle<int> primaryDisplayUserArea();
    static DisplayAreaSource displayAreaSource;

    // The address of the product's version document on the maker's web site.
    static juce::String versionDocumentAddress();

    juce::Component* getMainPanelRef() const { return mainPanelRef.get(); }
    juce::LookAndFeel* getPreviousDefaultLookAndFeel() const noexcept { return previousDefaultLookAndFeel.get(); }
    SorvaneLookAndFeel& getProductLookAndFeel() noexcept { return *productLookAndFeel; }
    juce::AudioProcessorValueTreeState::SliderAttachment* getMixAttachment() const noexcept { return mixAttachment.get(); }

private:
    juce::WeakReference<juce::LookAndFeel> previousDefaultLookAndFeel;
    std::unique_ptr<SorvaneLookAndFeel> productLookAndFeel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment;
    juce::WeakReference<juce::Component> mainPanelRef;

    // The look and feel in force before the framework editor was built: captured by the first
    // base-class initialiser, because the framework's constructor already replaces it.
    struct DefaultLookAndFeelCapture
    {
        DefaultLookAndFeelCapture() : captured(&juce::LookAndFeel::getDefaultLookAndFeel()) {}
        juce::LookAndFeel* captured;
    };

    SorvaneEditor(DefaultLookAndFeelCapture capture, cmn::PluginProcessor& processor);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvaneEditor)
};

// The control-panel frame of the compressor: four plot toggles in the header ("Input",
// "Output", "Gain Reduce", "Knee"), in a column when the frame is collapsed. A toggle's click
// passes the mask of the toggles that are on to the main panel.
class SorvaneEditor::ControlPanelFrameImpl : public cmn::PluginControlPanelFrame
{
public:
    class ShowSwitchBtn;
    class ShowSwitchBtnLookAndFeel;

    ControlPanelFrameImpl(cmn::PluginEditor& editor, cmn::PluginControlPanel& panel);
    ~ControlPanelFrameImpl() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    int getCollapsedWidth() override;
    int getCollapsedHeight() override;

    // The mask of the toggles that are on.
    int currentMask() const;
    // The toggle of a plot bit, or null.
    ShowSwitchBtn* findToggle(int bit) const;

    juce::Array<ShowSwitchBtn*> buttons;
    std::unique_ptr<ShowSwitchBtn> inputButton;
    std::unique_ptr<ShowSwitchBtn> outputButton;
    std::unique_ptr<ShowSwitchBtn> gainReduceButton;
    std::unique_ptr<ShowSwitchBtn> kneeButton;
    int buttonWidth = 0;

    struct ToggleSpec
    {
        const char* text;
        int bit;
        juce::uint32 plotColour;
    };
    static const ToggleSpec toggleSpecs[4];

private:
    void toggleClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ControlPanelFrameImpl)
};

class SorvaneEditor::ControlPanelFrameImpl::ShowSwitchBtn : public juce::TextButton
{
public:
    ShowSwitchBtn(juce::Colour plotColour, int bit);
    ~ShowSwitchBtn() override;

    void clicked() override;

    std::unique_ptr<ShowSwitchBtnLookAndFeel> lookAndFeel;
    juce::Colour colour;
    int bit;
};

// Colours an "on" toggle in its plot colour (half alpha), darker while pressed and brighter
// under the mouse; an "off" toggle keeps the shared button colours.
class SorvaneEditor::ControlPanelFrameImpl::ShowSwitchBtnLookAndFeel : public cmn::PluginLookAndFeel
{
public:
    explicit ShowSwitchBtnLookAndFeel(ShowSwitchBtn& owner);

    juce::Colour& getButtonColour() override;
    juce::Colour& getButtonOverColour() override;
    juce::Colour& getButtonDownColour() override;

    juce::Colour onColour;
    juce::Colour onDownColour;
    juce::Colour onOverColour;
    ShowSwitchBtn* owner;
};
