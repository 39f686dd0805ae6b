#pragma once
// Reads an area of the virtual screen the way a screenshot tool does: what the X server shows,
// the OpenGL frame with the normally painted components composited over it.
#include <JuceHeader.h>

namespace controls_test
{
// The area of the root window, in screen pixels; null when there is no display.
juce::Image grabScreen (juce::Rectangle<int> area);
} // namespace controls_test
