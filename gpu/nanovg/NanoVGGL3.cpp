// NanoVG's OpenGL 3 back end in a translation unit of its own: it needs the system GL headers,
// which JUCE's OpenGL module keeps out of every file that includes it.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#define NANOVG_GL3_IMPLEMENTATION 1
#include <nanovg.h>
#include <nanovg_gl.h>
