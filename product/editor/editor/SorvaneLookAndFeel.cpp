/*
 * Plain tab bars for the product: JUCE's V3 tab buttons in the shared regular font, and no bar
 * background.
 */
#include "product/editor/editor/SorvaneLookAndFeel.h"

void SorvaneLookAndFeel::drawTabButton(juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    juce::LookAndFeel_V3::drawTabButton(button, g, isMouseOver, isMouseDown);
}

juce::Font SorvaneLookAndFeel::getTabButtonFont(juce::TabBarButton&, float)
{
    return regularFont;
}

void SorvaneLookAndFeel::drawTabbedButtonBarBackground(juce::TabbedButtonBar&, juce::Graphics&)
{
}
