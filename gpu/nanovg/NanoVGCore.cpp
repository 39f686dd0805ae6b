// NanoVG's core, built as C++ from the installed sources, plus two read-only views of its state
// that the public API does not offer.
#include <nanovg.c>

#include "gpu/nanovg/NanoVGInternals.h"

namespace nvgx
{
int stateCount (NVGcontext* ctx)
{
    return ctx != nullptr ? ctx->nstates : 0;
}

bool currentScissor (NVGcontext* ctx, float xform[6], float extent[2])
{
    if (ctx == nullptr)
        return false;

    const auto* state = nvg__getState (ctx);

    for (int i = 0; i < 6; ++i)
        xform[i] = state->scissor.xform[i];

    extent[0] = state->scissor.extent[0];
    extent[1] = state->scissor.extent[1];
    return true;
}
} // namespace nvgx
