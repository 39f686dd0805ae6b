/*
 * Creates the plot from the processor's stored mask and, only inside a SorvaneEditor, the
 * side-chain and knee panels, and listens to "easy_power". setShowPlots is the single path that
 * applies a mask: it sets the plot, shows the knee panel only for bit 8 in normal mode, enables
 * the Knee toggle, and stores the mask in the processor. "easy_power" changes reapply the current
 * mask, directly on the message thread or through an async update from other threads. resized
 * stacks the side chain at the bottom, the knee strip above it and the plot in the rest.
 */
#include "product/editor/editor/SorvanePanel.h"

#include "editor_frame/editor/PluginEditor.h"
#include "product/editor/editor/SorvaneEditor.h"
#include "product/processor/SorvaneProcessor.h"

SorvanePanel::SorvanePanel(cmn::PluginEditor& ownerEditor)
    : cmn::PluginPanel(ownerEditor),
      sorvaneProcessor(dynamic_cast<SorvaneProcessor*>(&ownerEditor.getProcessor()))
{
    setOpaque(true);
    // 0 when the processor is not a SorvaneProcessor.
    const int stored = sorvaneProcessor != nullptr ? sorvaneProcessor->showPlots.load() : 0;

    plotPanel = std::make_unique<PlotPanel>(editor, editor.getRenderManager(), editor.getProcessor(), stored);
    addAndMakeVisible(*plotPanel);

    if (dynamic_cast<SorvaneEditor*>(&editor) != nullptr)
    {
        sideChainPanel = std::make_unique<SideChainPanel>(editor);
        // The plot shares the side-chain panel's background.
        if (plotPanel->comp != nullptr)
            plotPanel->comp->setBackground(sideChainPanel->getStyle().getSchemeColour(1));
        addAndMakeVisible(*sideChainPanel);

        kneePanel = std::make_unique<AdvParamsPanel>(editor);
        addChildComponent(*kneePanel);
        // Set from bit 8 alone; the setShowPlots call below then also applies easy mode.
        kneePanel->setVisible((stored & 8) != 0);
    }

    if (sorvaneProcessor != nullptr)
        sorvaneProcessor->parameters.addParameterListener("easy_power", this);

    // During construction the frame does not exist yet, so updateKneeToggle returns early; the
    // editor calls it again later.
    setShowPlots(shownPlots());
}

SorvanePanel::~SorvanePanel()
{
    // The listener is removed first, so no new async update can be queued before the pending one
    // is cancelled.
    if (sorvaneProcessor != nullptr)
        sorvaneProcessor->parameters.removeParameterListener("easy_power", this);
    cancelPendingUpdate();
    plotPanel.reset();
    kneePanel.reset();
    sideChainPanel.reset();
}

bool SorvanePanel::initPanel()
{
    return plotPanel != nullptr ? plotPanel->initPanel() : true;
}

int SorvanePanel::shownPlots() const
{
    return plotPanel != nullptr ? (plotPanel->showPlots.load() & availablePlots) : 0;
}

bool SorvanePanel::isNormalMode() const
{
    const auto* easy = editor.getProcessor().parameters.getRawParameterValue("easy_power");
    // A missing parameter counts as normal mode; any value above 0 means easy mode.
    return easy == nullptr || ! (easy->load() > 0.0f);
}

void SorvanePanel::setShowPlots(int mask)
{
    if (plotPanel != nullptr)
    {
        // The plot gets the masked bits, while the processor stores the mask unmasked.
        plotPanel->showPlots = mask & availablePlots;
        plotPanel->applyShowPlots();
        plotPanel->repaint();
    }

    const bool normal = isNormalMode();
    if (kneePanel != nullptr)
    {
        const bool show = (mask & 8) != 0 && normal;
        // Re-layout happens only on a real change, since the knee strip takes its height from the
        // plot.
        if (show != kneePanel->isVisible())
        {
            kneePanel->setVisible(show);
            resized();
        }
    }

    updateKneeToggle();

    if (sorvaneProcessor != nullptr)
        sorvaneProcessor->showPlots = mask;
}

void SorvanePanel::updateKneeToggle()
{
    auto* sorvaneEditor = dynamic_cast<SorvaneEditor*>(&editor);
    if (sorvaneEditor == nullptr)
        return;
    auto* frame = dynamic_cast<SorvaneEditor::ControlPanelFrameImpl*>(sorvaneEditor->getControlPanelFrame());
    if (frame == nullptr)
        return;
    if (auto* knee = frame->findToggle(8))
        knee->setEnabled(isNormalMode());
}

void SorvanePanel::parameterChanged(const juce::String& parameterID, float)
{
    if (parameterID != "easy_power")
        return;
    // On the message thread the change applies at once and any queued update is dropped. Other
    // threads only trigger the updater, which folds several triggers into one callback.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        cancelPendingUpdate();
        setShowPlots(shownPlots());
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void SorvanePanel::handleAsyncUpdate()
{
    setShowPlots(shownPlots());
}

int SorvanePanel::sideChainMinimumHeight() const
{
    // For example, a base size of 12 gives 240 px.
    return sideChainPanel != nullptr ? juce::roundToInt(20.0f * sideChainPanel->getStyle().getBaseSize()) : 0;
}

void SorvanePanel::resized()
{
    int w = getWidth();
    int h = getHeight();
    const bool kneeShown = kneePanel != nullptr && kneePanel->isVisible();

    if (sideChainPanel != nullptr && plotPanel != nullptr)
    {
        if (sideChainPanel->isVisible())
        {
            const int s = sideChainMinimumHeight();
            // At least a third of the height and at least the minimum, but never more than the
            // whole height. With a minimum of 240: h = 900 gives 300, h = 600 gives 240, h = 200
            // gives 200.
            const int sh = juce::jmin(h, juce::jmax(h / 3, s));
            sideChainPanel->setBounds(0, h - sh, w, sh);
            h -= sh;
        }
        else
        {
            sideChainPanel->setBounds(0, 0, 0, 0);
        }
    }
    else if (sideChainPanel != nullptr)
    {
        // With no plot, the side chain fills the panel.
        sideChainPanel->setBounds(0, 0, w, h);
        return;
    }

    if (plotPanel == nullptr)
        return;
    if (kneeShown)
    {
        const int kh = juce::jmin(h, kneePanelHeight);
        kneePanel->setBounds(0, h - kh, w, kh);
        h -= kh;
    }
    plotPanel->setBounds(0, 0, w, h);
}
