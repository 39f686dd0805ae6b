/*
 * Clamps the chosen lamp frame to the strip's last frame, then repaints.
 */
#include "controls/strip/ParamControlStatic.h"

namespace cmn
{

void ParamControlStatic::setFrame (int n)
{
    frameIndex = juce::jmin (n, getNumFrames() - 1);
    repaint();
}

} // namespace cmn
