#include "engine/render/Shader.hpp"

#include <deque>
#include <mutex>

namespace eng {

namespace {
struct ShaderTable {
  std::deque<Shader> shaders;  // stable addresses
  std::mutex lock;
  ShaderTable() {
    // Names every build knows; the drawing backend may add more.
    for (const char* n : {"Sprites/Default", "Sprites/Mask", "Coloring/GreyFade", "Coloring/Color", "Coloring/FadeIn",
                          "UI/Default", "UI/Text", "Unlit/Color", "Standard", "Lumra/Sprites/LinearAlphaGradient",
                          "Lumra/Sprites/LinearGradient", "Lumra/Sprites/RadialAlphaGradient"})
      shaders.emplace_back(n);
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
  for (auto& s : t.shaders)
    if (s.name() == name) return &s;
  return nullptr;
}

const Shader* Shader::Register(std::string_view name) {
  if (const Shader* s = Find(name)) return s;
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  return &t.shaders.emplace_back(std::string(name));
}

std::vector<std::string> Shader::AllNames() {
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  std::vector<std::string> v;
  for (auto& s : t.shaders) v.push_back(s.name());
  return v;
}

}  // namespace eng
