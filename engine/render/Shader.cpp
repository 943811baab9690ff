#include "engine/render/Shader.hpp"

#include <deque>
#include <mutex>

#include "engine/runtime/Log.hpp"

namespace eng {

namespace {

constexpr const char* kTextured = "vec4 shade() { return tex() * tint(); }";

// The engine's own shaders; the sprite, UI and text passes fall back to these.
// Plain constants, so that registrations from other static initialisers find
// them whatever the order of initialisation.
struct EngineShader {
  const char* name;
  const char* fragment;
};
constexpr EngineShader kEngineShaders[] = {
    {"Sprites/Default", kTextured},
    // Coverage pass: the mask sprite's alpha, combined with a max blend.
    {"Sprites/Mask", "vec4 shade() { float a = texture(_MainTex, vUV).a * vColor.a; return vec4(a); }"},
    {"UI/Default", kTextured},
    // Glyph atlases hold coverage in the red channel alone (WebGL 2 has no texture swizzle).
    {"UI/Text", "vec4 shade() { return vec4(texture(_MainTex, vUV).r) * tint(); }"},
    {"Standard", kTextured},
    {"Unlit/Color", "vec4 shade() { return tint(); }"},
};

struct ShaderTable {
  std::deque<Shader> shaders;  // stable addresses
  std::mutex lock;
  ShaderTable() {
    for (const EngineShader& d : kEngineShaders) shaders.emplace_back(ShaderDesc{d.name, d.fragment, nullptr});
  }
  const Shader* find(std::string_view name) const {
    for (auto& s : shaders)
      if (s.name() == name) return &s;
    return nullptr;
  }
};

ShaderTable& Table() {
  static ShaderTable t;
  return t;
}

}  // namespace

const Shader* Shader::Find(std::string_view name) {
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  return t.find(name);
}

const Shader* Shader::Register(ShaderDesc desc) {
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  if (const Shader* s = t.find(desc.name)) {
    if (s->fragment() != desc.fragment) Log::Warning("Shader '" + desc.name + "' is already registered; kept the first");
    return s;
  }
  return &t.shaders.emplace_back(std::move(desc));
}

std::vector<std::string> Shader::AllNames() {
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  std::vector<std::string> v;
  for (auto& s : t.shaders) v.push_back(s.name());
  return v;
}

}  // namespace eng
