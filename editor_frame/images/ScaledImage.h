#pragma once

#include <JuceHeader.h>

namespace cmn
{

// The image to draw at width x height: the original when it already has that size, else the
// kept copy when that has it, else a new copy resampled from the original. Always resampling
// from the original keeps repeated size changes from blurring the picture. A null image when
// the original is null or the size is empty.
juce::Image scaledCopy(const juce::Image& original, const juce::Image& kept, int width, int height);

} // namespace cmn
