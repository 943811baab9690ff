#pragma once
// The GLSL around a shader table entry: the vertex stage and the fragment
// prelude every entry's `shade()` is wrapped in.
#include <string>

#include "engine/render/Shader.hpp"

namespace eng::gl {

// The vertex stage of every shader of a kind.
const char* VertexSource(ShaderKind kind);
// The fragment stage of `shader`, with or without the mask coverage lookup.
std::string FragmentSource(const Shader& shader, bool masked = false);

}  // namespace eng::gl
