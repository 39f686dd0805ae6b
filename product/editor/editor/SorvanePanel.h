#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <memory>

#include "editor_frame/panel/PluginPanel.h"
#include "product/editor/knee/AdvParamsPanel.h"
#include "product/editor/plot/SorvanePlotPanel.h"
#include "product/editor/sidechain/SideChainPanel.h"

class SorvaneProcessor;

// The compressor's main panel: from top to bottom the transfer-curve plot, the knee panel and
// the side-chain panel, all across the full width. It owns the plot mask the frame's toggles
// edit (bit 0 input level, 1 output level, 2 gain reduction, 3 transfer curve and knee panel),
// applies it, keeps the knee panel and the "Knee" toggle out of use in easy mode and stores the
// mask in the processor, which saves it as "show.plots".
//
// "easy_power" may change on any thread (automation); the panel's reaction (visibility, layout,
// the toggle) always runs on the message thread.
class SorvanePanel : public cmn::PluginPanel,
                     public juce::AudioProcessorValueTreeState::Listener,
                     private juce::AsyncUpdater
{
public:
    using PlotPanel = SorvanePlotPanel;

    explicit SorvanePanel(cmn::PluginEditor& editor);
    ~SorvanePanel() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    bool initPanel() override;
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // Applies a plot mask to the plot, the knee panel and the "Knee" toggle and stores it
    // unmasked in the processor. Message thread.
    void setShowPlots(int mask);

    // The plot bits shown now: the plot's mask within the available plots (0 without a plot).
    int shownPlots() const;

    // Enables the frame's "Knee" toggle exactly outside easy mode; its state stays.
    void updateKneeToggle();

    // Easy mode off (or no "easy_power" at all).
    bool isNormalMode() const;

    std::unique_ptr<PlotPanel> plotPanel;
    const int availablePlots = 15;
    std::unique_ptr<SideChainPanel> sideChainPanel;
    std::unique_ptr<AdvParamsPanel> kneePanel;

    static constexpr int kneePanelHeight = 36;

    // The least height the side-chain panel gets while there is room: 20 times its style's
    // base size.
    int sideChainMinimumHeight() const;

private:
    void handleAsyncUpdate() override;

    SorvaneProcessor* const sorvaneProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvanePanel)
};
