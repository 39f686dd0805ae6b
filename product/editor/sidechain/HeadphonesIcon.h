// The audition toggle's icon: a pair of headphones on a 10240-unit square.
#pragma once

#include <JuceHeader.h>

namespace sorvane_icons
{
// The outline, non-zero winding: two ear cups (3840 high, 1920 wide, rounded by 320 on the
// inner side and by 1280 on the outer side) joined by a 640-unit headband arched around
// (5120, 5120) whose inner edge passes (5120, 1920).
juce::Path headphonesPath();

// The same outline in JUCE's serialised path format, as icon buttons load it.
juce::MemoryBlock headphonesPathData();
} // namespace sorvane_icons
