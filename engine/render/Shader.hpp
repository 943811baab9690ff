#pragma once
// The shader table: every shader a material can name, with the fragment code
// the drawing backend compiles for it and the rule saying when a material on
// it draws nothing (so the renderer is skipped, not drawn clear). The engine
// registers its own set; games and the toolkit register theirs the same way,
// usually from a static initialiser.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Material;

struct ShaderDesc {
  std::string name;
  // GLSL (330 core / ES 300 subset) defining `vec4 shade()`, the premultiplied
  // colour of a fragment. It may use the backend's prelude: `tex()` (the main
  // texture at vUV), `tint()` (vertex colour x _Color, premultiplied),
  // `unpremultiply(c)`, the inputs vUV, vLocal (0..1 across the sprite), vColor
  // and the uniforms _MainTex and _Color.
  std::string fragment;
  // True when a material of this shader draws nothing at its current values.
  bool (*drawsNothing)(const Material&) = nullptr;
};

class Shader {
 public:
  // The shader of that name, or null when no shader of that name is known.
  static const Shader* Find(std::string_view name);
  // Adds a shader to the table; a name already there keeps its first entry
  // (returned, with a warning when the code differs).
  static const Shader* Register(ShaderDesc desc);
  // Every name in the table, in registration order (the engine's own first).
  static std::vector<std::string> AllNames();

  const std::string& name() const { return desc_.name; }
  const std::string& fragment() const { return desc_.fragment; }
  bool DrawsNothing(const Material& m) const { return desc_.drawsNothing && desc_.drawsNothing(m); }

  explicit Shader(ShaderDesc d) : desc_(std::move(d)) {}

 private:
  ShaderDesc desc_;
};

}  // namespace eng
