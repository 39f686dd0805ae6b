/*
 * Gives the base panel its start size and palette fill; resized and initPanel do nothing in the
 * base.
 */
#include "editor_frame/panel/PluginPanel.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"

namespace cmn
{

PluginPanel::PluginPanel(PluginEditor& ownerEditor)
    : editor(ownerEditor)
{
    setOpaque(true);
    setSize(250, 250);
}

void PluginPanel::paint(juce::Graphics& g)
{
    g.fillAll(PluginLookAndFeel::getInstance()->panelColour);
}

void PluginPanel::resized()
{
}

bool PluginPanel::initPanel()
{
    return true;
}

} // namespace cmn
