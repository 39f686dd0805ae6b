#pragma once

#include <JuceHeader.h>

// The large pictures: the control panel's backgrounds and the product logo.
namespace PanelArtwork
{
    // The knob panel's background, 2084 x 531, shown at 0.4 scale. Its wells and captions sit
    // under the controls that the product's knob panel places on it.
    juce::Image controlPanel();

    // A compact background with the easy section alone, 986 x 506.
    juce::Image compactPanel();

    // The product logo: a rounded square with a compression curve, `size` x `size`.
    juce::Image logo (int size);
}

namespace BarArtwork
{
    // Gradient images of the level bars. All are opaque.
    juce::Image horizontalLevelBar (int w, int h);     // green on the left to amber on the right
    juce::Image verticalLevelBar (int w, int h);       // amber at the top to green at the bottom
    juce::Image gainReductionBar (int w, int h);       // red
}
