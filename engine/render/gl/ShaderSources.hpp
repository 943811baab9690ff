#pragma once
// GLSL sources of the built-in shaders, by shader name.
#include <string>
#include <string_view>

namespace eng::gl {

// The vertex stage shared by every built-in shader.
const char* VertexSource();
// The fragment stage of `name`, with or without the mask coverage lookup;
// empty when the name is not built in.
std::string FragmentSource(std::string_view name, bool masked = false);
// Names with a fragment stage here.
const char* const* BuiltInNames(int* count);

}  // namespace eng::gl
