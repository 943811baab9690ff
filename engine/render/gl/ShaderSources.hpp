#pragma once
// GLSL sources of the built-in shaders, by shader name.
#include <string>
#include <string_view>

namespace eng::gl {

// Shader sources are written once, as GLSL 330 core. This turns one into the
// dialect of the build's target: unchanged on desktop GL; GLSL ES 300 with
// default precisions for WebGL 2 / OpenGL ES 3.0. Every compile goes through it.
std::string ForTarget(std::string_view source);
// The vertex stage shared by every built-in shader.
const char* VertexSource();
// The fragment stage of `name`, with or without the mask coverage lookup;
// empty when the name is not built in.
std::string FragmentSource(std::string_view name, bool masked = false);
// Names with a fragment stage here.
const char* const* BuiltInNames(int* count);

}  // namespace eng::gl
