#pragma once

#include <JuceHeader.h>

// One overview picture of every embedded image and icon: PNGs as they are (film strips as a
// row of sample frames), SVG icons rendered in the toolbar's idle colour on the panel colour.
namespace ContactSheet
{
    juce::Image make (const juce::File& resourcesFolder);
}
