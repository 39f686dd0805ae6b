/*
 * Picks the image to draw at a requested size, resampling from the original only when neither the
 * original nor the kept copy already has that size.
 */
#include "editor_frame/images/ScaledImage.h"

namespace cmn
{

juce::Image scaledCopy(const juce::Image& original, const juce::Image& kept, int width, int height)
{
    if (! original.isValid() || width <= 0 || height <= 0)
        return {};
    if (original.getWidth() == width && original.getHeight() == height)
        return original;
    if (kept.isValid() && kept.getWidth() == width && kept.getHeight() == height)
        return kept;
    return original.rescaled(width, height, juce::Graphics::highResamplingQuality);
}

} // namespace cmn
