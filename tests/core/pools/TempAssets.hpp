#pragma once
// A throw-away assets root holding the files a test writes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/runtime/Engine.hpp"

struct TempAssets {
  std::filesystem::path dir;
  explicit TempAssets(eng::Engine& e) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cg_core_test_XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    e.assets().setRoot(dir.string());
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void write(const std::string& path, const std::string& text) const {
    std::ofstream(dir / path) << text;
  }
};

// An object template named `name` at world position (1, 2, 0).
inline std::string TemplateJson(const std::string& name) {
  return R"({"name": ")" + name + R"(", "objects": [{"id": 1, "name": ")" + name + R"(", "position": [1, 2, 0]}]})";
}
