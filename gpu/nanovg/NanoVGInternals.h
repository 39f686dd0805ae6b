#pragma once
// Read-only views of NanoVG state that its public API keeps private.
#include <nanovg.h>

namespace nvgx
{
// Number of states on the context's save stack (the frame's base state counts as one).
int stateCount (NVGcontext* ctx);

// The current scissor's transform and half extents; a negative extent means no scissor.
bool currentScissor (NVGcontext* ctx, float xform[6], float extent[2]);
} // namespace nvgx
