#pragma once
// The GLSL around a shader table entry: the vertex stage and the fragment
// prelude every entry's `shade()` is wrapped in.
#include <string>

namespace eng {
class Shader;
}

namespace eng::gl {

// The vertex stage shared by every sprite and UI shader.
const char* VertexSource();
// The fragment stage of `shader`, with or without the mask coverage lookup.
std::string FragmentSource(const Shader& shader, bool masked = false);

}  // namespace eng::gl
