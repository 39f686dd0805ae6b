// The GL tests here keep the OpenGL driver loaded for the leak check, as the renderer tests do.
#include "tests/gpu/render/GLDriverResidency.cpp"
