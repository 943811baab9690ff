#pragma once
// OpenGL 3.3 core entry points, linked directly from libGL (glvnd dispatches
// them to whichever context is current, EGL or SDL's). The web build gets the
// OpenGL ES 3.0 subset, which the renderer keeps to, from WebGL 2.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
