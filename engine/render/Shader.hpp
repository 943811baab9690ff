#pragma once
// Shaders are named records; the drawing backend decides what each name draws.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Shader {
 public:
  // The shader of that name, or null when no shader of that name is known.
  static const Shader* Find(std::string_view name);
  // Makes a name known (the backend registers its built-in set); returns the record.
  static const Shader* Register(std::string_view name);
  static std::vector<std::string> AllNames();

  const std::string& name() const { return name_; }

  explicit Shader(std::string n) : name_(std::move(n)) {}

 private:
  std::string name_;
};

}  // namespace eng
