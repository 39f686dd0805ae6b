#pragma once
// The OpenGL 3 back end's entry points, declared without pulling in any GL header.
#include <nanovg.h>

#ifdef __cplusplus
extern "C" {
#endif

enum NVGcreateFlags
{
    NVG_ANTIALIAS = 1 << 0,
    NVG_STENCIL_STROKES = 1 << 1,
    NVG_DEBUG = 1 << 2,
};

NVGcontext* nvgCreateGL3 (int flags);
void nvgDeleteGL3 (NVGcontext* ctx);

#ifdef __cplusplus
}
#endif
