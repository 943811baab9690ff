#pragma once
// OpenGL 3.3 core entry points, linked directly from libGL (glvnd dispatches
// them to whichever context is current, EGL or SDL's).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
