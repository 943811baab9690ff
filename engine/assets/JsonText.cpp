#include "engine/assets/JsonText.hpp"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace eng {

namespace {

// Builds the document as the parser reads it, as the library's own builder
// does, and stops at the value past the cap. (The library's filtering
// callback would do the counting too, but it scans its parent at the end of
// every object: quadratic in a list of objects.)
class CountingBuilder {
 public:
  CountingBuilder(Json& root, std::size_t maxValues) : root_(root), max_(maxValues) {}

  bool null() { return add(nullptr); }
  bool boolean(bool v) { return add(v); }
  bool number_integer(Json::number_integer_t v) { return add(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return add(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return add(v); }
  bool string(Json::string_t& v) { return add(std::move(v)); }
  bool binary(Json::binary_t& v) { return add(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool key(Json::string_t& k) {
    member_ = &(*open_.back())[k];  // a repeated key: the last value wins
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
    error_ = e.what();
    return false;
  }

  bool tooMany() const { return tooMany_; }
  const std::string& error() const { return error_; }

 private:
  bool add(Json&& v) { return place(std::move(v)) != nullptr; }
  Json* place(Json&& v) {
    if (++values_ > max_) {
      tooMany_ = true;
      return nullptr;
    }
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      auto& list = parent.get_ref<Json::array_t&>();
      list.push_back(std::move(v));
      return &list.back();
    }
    *member_ = std::move(v);
    return member_;
  }
  bool open(Json&& container) {
    Json* j = place(std::move(container));
    if (!j) return false;
    open_.push_back(j);
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::size_t max_, values_ = 0;
  std::vector<Json*> open_;  // the containers being filled, innermost last
  Json* member_ = nullptr;   // the object member the next value goes to
  bool tooMany_ = false;
  std::string error_;
};

}  // namespace

std::optional<Json> ParseJsonText(std::string_view text, std::string* why, std::size_t maxValues) {
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    if (why) *why = "byte " + std::to_string(nul) + ": a NUL byte, which JSON text never contains";
    return std::nullopt;
  }
  // Counted as the parser makes them, so a refused document never grows to its full size.
  Json doc;
  CountingBuilder builder(doc, maxValues);
  if (Json::sax_parse(text.begin(), text.end(), &builder)) return doc;
  if (why)
    *why = builder.tooMany() ? "the document holds more than " + std::to_string(maxValues) +
                                   " values, the most one file may hold (parsed, it would take gigabytes)"
                             : builder.error();
  return std::nullopt;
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
