#pragma once

#include <JuceHeader.h>

namespace cmn
{

// Rounds the corners of a polyline path in place: the same result as
// juce::Path::createPathWithRoundedCorners (radius), written back into `path` (winding rule and
// bounds included). Each corner between two straight segments becomes a quadratic curve that
// starts and ends at min (0.5, radius / segment length) of each segment from the corner;
// curves are copied, closed sub-paths round their closing corner too.
//
// `pointCount` is the number of points the caller put into the path; it sizes the storage
// reserved for the result so that a rebuild of the same size does not reallocate.
void roundPathCorners (juce::Path& path, int pointCount, float radius);

} // namespace cmn
