#pragma once
// The shader table: every shader a material can name, with the fragment code
// the drawing backend compiles for it and the rule saying when a material on
// it draws nothing (so the renderer is skipped, not drawn clear). The engine
// registers its own set; games and the toolkit register theirs the same way,
// usually from a static initialiser.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.hpp"

namespace eng {

class Material;

// What a shader draws, which decides the vertex stage and prelude it gets.
enum class ShaderKind {
  Sprite,  // sprites, masks and UI (2D quads)
  Mesh,    // meshes, with lights and fog
  Sky,     // the sky behind everything, one full-screen triangle
};

// A uniform of the shader's own, set to its default before each material's
// values (a material leaves out what it does not change, and programs keep
// what the last material set).
struct ShaderProperty {
  enum class Type { Float, Int, Color };
  std::string name;
  Type type = Type::Float;
  Color value{0, 0, 0, 0};  // the default: a colour, or `value.r` for a float or an int
  // An int counting the entries of these arrays (float or colour arrays of
  // the material): a material's count past the shortest is lowered to it,
  // so the shader never reads entries another material left.
  std::vector<std::string> counts;

  static ShaderProperty Float(std::string n, float v) { return {std::move(n), Type::Float, {v, 0, 0, 0}, {}}; }
  static ShaderProperty Int(std::string n, int v) {
    return {std::move(n), Type::Int, {static_cast<float>(v), 0, 0, 0}, {}};
  }
  static ShaderProperty Colour(std::string n, Color c) { return {std::move(n), Type::Color, c, {}}; }
  static ShaderProperty Count(std::string n, std::vector<std::string> arrays) {
    return {std::move(n), Type::Int, {0, 0, 0, 0}, std::move(arrays)};
  }
};

struct ShaderDesc {
  std::string name;
  // GLSL (330 core / ES 300 subset) defining `vec4 shade()`, the premultiplied
  // colour of a fragment, using the backend's prelude for its kind:
  // - Sprite: `tex()` (the main texture at vUV), `tint()` (vertex colour x
  //   _Color, premultiplied), `unpremultiply(c)`, the inputs vUV, vLocal (0..1
  //   across the sprite), vColor, the uniforms _MainTex and _Color.
  // - Mesh (all in linear colour): `baseColor()` (texture x vertex colour x
  //   _Color, straight alpha; masked materials discard below _Cutoff),
  //   `surfaceNormal()` (normal-mapped, flipped on back faces), a `Surface`
  //   for `lighting(s)` (the object's lights, Lambert + GGX) and
  //   `ambient(s, roughness, occlusion)` (ambient + the sky as environment),
  //   `emission()`, `sample_<map>()` for each map with its transform and UV
  //   set, `finish(rgb, a)` (fog, the one sRGB encoding, alpha by
  //   _AlphaMode, premultiplied), the inputs vWorldPos, vNormal, vTangent,
  //   vUV, vUV2, vColor.
  // - Sky: the view direction vDir (not unit length) and uSunDir (towards the sun).
  std::string fragment;
  // True when a material of this shader draws nothing at its current values.
  bool (*drawsNothing)(const Material&) = nullptr;
  ShaderKind kind = ShaderKind::Sprite;
  // Materials at render queue 2500 or more draw as transparent (blended,
  // back to front); a material's own renderQueue (not -1) wins.
  int renderQueue = 2000;
  // The uniforms `fragment` declares beyond the prelude's, with their defaults.
  std::vector<ShaderProperty> properties = {};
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
  ShaderKind kind() const { return desc_.kind; }
  int renderQueue() const { return desc_.renderQueue; }
  const std::vector<ShaderProperty>& properties() const { return desc_.properties; }

  explicit Shader(ShaderDesc d) : desc_(std::move(d)) {}

 private:
  ShaderDesc desc_;
};

}  // namespace eng
