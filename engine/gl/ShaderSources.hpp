#pragma once
// The GLSL around a shader table entry: the vertex stage and the fragment
// prelude every entry's `shade()` is wrapped in.
#include <string>
#include <string_view>

#include "engine/render/Shader.hpp"

namespace eng::gl {

// Shader sources are written once, as GLSL 330 core. This turns one into the
// dialect of the build's target: unchanged on desktop GL; GLSL ES 300 with
// default precisions for WebGL 2 / OpenGL ES 3.0. Every compile goes through it.
std::string ForTarget(std::string_view source);
// The vertex stage of every shader of a kind.
const char* VertexSource(ShaderKind kind);
// The fragment stage of `shader`; `variant`: sprites multiply by the mask
// coverage, meshes darken the shadow-casting light by the shadow map.
std::string FragmentSource(const Shader& shader, bool variant = false);
// The skinned form of a mesh or shadow-caster vertex stage (joints and
// weights in attributes 10 and 11, joint rows in the uniform block `Joints`,
// bound at kJointsBinding).
std::string SkinnedVariant(std::string_view vertex);
inline constexpr unsigned kJointsBinding = 0;
inline constexpr int kJointRows = 384;  // kMaxSkinJoints x 3
// The depth-only pass that draws shadow casters into the map.
const char* ShadowCasterVertex();
const char* ShadowCasterFragment();

}  // namespace eng::gl
