#pragma once

#include <JuceHeader.h>

#include "controls/look_and_feel/PluginLookAndFeel.h"

// The product's look and feel, the application's default while a product editor exists. It is
// the shared look and feel with plain tab bars: tab buttons as JUCE's V3 look draws them in the
// regular font, and no bar background.
class SorvaneLookAndFeel : public cmn::PluginLookAndFeel
{
public:
    SorvaneLookAndFeel() = default;

    void drawTabButton(juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    juce::Font getTabButtonFont(juce::TabBarButton&, float height) override;
    void drawTabbedButtonBarBackground(juce::TabbedButtonBar&, juce::Graphics&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SorvaneLookAndFeel)
};
