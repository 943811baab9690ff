#include "engine/assets/JsonText.hpp"

#include <nlohmann/json.hpp>

namespace eng {

namespace {
struct TooManyValues {};
}  // namespace

std::optional<Json> ParseJsonText(std::string_view text, std::string* why, std::size_t maxValues) {
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    if (why) *why = "byte " + std::to_string(nul) + ": a NUL byte, which JSON text never contains";
    return std::nullopt;
  }
  // Counted as the parser makes them, so a refused document never grows to its full size.
  std::size_t values = 0;
  auto count = [&values, maxValues](int, Json::parse_event_t event, Json&) {
    if (event == Json::parse_event_t::value || event == Json::parse_event_t::object_start ||
        event == Json::parse_event_t::array_start)
      if (++values > maxValues) throw TooManyValues{};
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), count);
  } catch (const Json::exception& e) {
    if (why) *why = e.what();
    return std::nullopt;
  } catch (const TooManyValues&) {
    if (why)
      *why = "the document holds more than " + std::to_string(maxValues) +
             " values, the most one file may hold (parsed, it would take gigabytes)";
    return std::nullopt;
  }
}

}  // namespace eng
