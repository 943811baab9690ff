#pragma once
// colorgame run inside the test's own process, exactly as the command runs
// it, and the small file helpers the app tests share.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner/GameRunner.hpp"

namespace apptest {

struct RunResult {
  int code;
  std::string out, err;
};

inline RunResult Colorgame(const std::vector<std::string>& args, const colorgame::RunHooks* hooks = nullptr) {
  std::vector<const char*> argv{"colorgame"};
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int code = colorgame::RunColorgame(static_cast<int>(argv.size()), argv.data(), out, err, hooks);
  return {code, out.str(), err.str()};
}

// The whole file; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// How often `what` occurs in `text` (overlaps counted).
inline int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

// The object named `name` in a scene document's object tree (depth first), or null.
inline nlohmann::json* FindObject(nlohmann::json& objects, const std::string& name) {
  for (auto& o : objects) {
    if (o.value("name", "") == name) return &o;
    if (o.contains("children"))
      if (auto* found = FindObject(o["children"], name)) return found;
  }
  return nullptr;
}

}  // namespace apptest
