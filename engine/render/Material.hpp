#pragma once
// A material: a shader name and a property sheet of named values.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/Asset.hpp"
#include "engine/math/Color.hpp"
#include "engine/render/Texture.hpp"

namespace eng {

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vector4&) const = default;
};

class Shader;

class Material : public Asset {
  CG_OBJECT(Material)
 public:
  Material() = default;
  explicit Material(std::string_view shaderName) : shaderName_(shaderName) {}

  const std::string& shaderName() const { return shaderName_; }
  void setShader(std::string_view name);
  // Null when the name is not a known shader.
  const Shader* shader() const;

  // Properties by name. Reading a missing property gives the type's zero
  // (white for colours); HasProperty looks in every kind.
  bool HasProperty(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  void SetInt(std::string_view name, int v);
  int GetInt(std::string_view name) const;
  void SetColor(std::string_view name, Color c);
  Color GetColor(std::string_view name) const;
  void SetVector(std::string_view name, Vector4 v);
  Vector4 GetVector(std::string_view name) const;
  void SetFloatArray(std::string_view name, std::vector<float> v);
  const std::vector<float>& GetFloatArray(std::string_view name) const;
  void SetColorArray(std::string_view name, std::vector<Color> v);
  const std::vector<Color>& GetColorArray(std::string_view name) const;
  void SetTexture(std::string_view name, Texture* t);
  Texture* GetTexture(std::string_view name) const;

  // The "_Color" property.
  Color color() const { return GetColor("_Color"); }
  void setColor(Color c) { SetColor("_Color", c); }

  int renderQueue = -1;  // -1: the shader's own

  // Shader and every property of `other`, replacing this sheet.
  void CopyFrom(const Material& other);
  // A new material with the same shader and properties, named "<name> (Instance)".
  std::unique_ptr<Material> Instantiate() const;

  // Bumped by every change, so a backend can cache uploaded values.
  uint64_t revision() const { return revision_; }

  template <class V>
  using Sheet = std::vector<std::pair<std::string, V>>;
  const Sheet<float>& floats() const { return floats_; }
  const Sheet<int>& ints() const { return ints_; }
  const Sheet<Color>& colors() const { return colors_; }
  const Sheet<Vector4>& vectors() const { return vectors_; }
  const Sheet<std::vector<float>>& floatArrays() const { return floatArrays_; }
  const Sheet<std::vector<Color>>& colorArrays() const { return colorArrays_; }
  const Sheet<Ref<Texture>>& textures() const { return textures_; }

  // {"shader": name, "floats": {...}, "ints": {...}, "colors": {name: [r,g,b,a]},
  //  "vectors": {...}, "floatArrays": {...}, "colorArrays": {...}, "textures": {name: path}}
  static std::unique_ptr<Material> FromJson(const std::string& text, class AssetDatabase* db);

 private:
  std::string shaderName_ = "Sprites/Default";
  Sheet<float> floats_;
  Sheet<int> ints_;
  Sheet<Color> colors_;
  Sheet<Vector4> vectors_;
  Sheet<std::vector<float>> floatArrays_;
  Sheet<std::vector<Color>> colorArrays_;
  Sheet<Ref<Texture>> textures_;
  uint64_t revision_ = 0;
};

}  // namespace eng
