#include "engine/assets/JsonText.hpp"

#include <nlohmann/json.hpp>

namespace eng {

std::optional<Json> ParseJsonText(std::string_view text, std::string* why) {
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    if (why) *why = "byte " + std::to_string(nul) + ": a NUL byte, which JSON text never contains";
    return std::nullopt;
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    if (why) *why = e.what();
    return std::nullopt;
  }
}

std::size_t FindJsonNestingPast(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace eng
