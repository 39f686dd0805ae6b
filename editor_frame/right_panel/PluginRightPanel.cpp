/*
 * Builds the right panel with a single close button, which hides the panel and asks its parent to
 * lay out again.
 */
#include "editor_frame/right_panel/PluginRightPanel.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/images/ImageResources.h"
#include "plugin_core/resources/EmbeddedResources.h"

namespace cmn
{

PluginRightPanel::PluginRightPanel(PluginEditor& ownerEditor)
    : editor(ownerEditor)
{
    setOpaque(true);
    closeButton = makeIconButton(resid::dismissIcon);
    closeButton->onClick = [this] {
        setVisible(false);
        // The editor gives the main area back the panel's width.
        if (auto* parent = getParentComponent())
            parent->resized();
    };
    addAndMakeVisible(*closeButton);
    setSize(250, 250);
}

void PluginRightPanel::paint(juce::Graphics& g)
{
    g.fillAll(PluginLookAndFeel::getInstance()->panelColour);
}

void PluginRightPanel::resized()
{
    // Replaces the edge indent of 3 from createSvgButton with 7; the check keeps it from being set
    // again on every resize.
    if (closeButton->getEdgeIndent() != 7)
        closeButton->setEdgeIndent(7);
    // A 26 x 26 button 2 px from the top and right edges: a width of 250 puts it at x 222, ending
    // at 248.
    closeButton->setBounds(getWidth() - 28, 2, 26, 26);
}

} // namespace cmn
