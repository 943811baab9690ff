/*
 * Scans for a NUL byte before parsing, then turns the library's parse exceptions into nullopt, so
 * callers handle both kinds of bad text the same way.
 */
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

}  // namespace eng
