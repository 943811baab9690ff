#pragma once
// The preferences file: a versioned line format closed by a CRC-32.
//
//   eng-prefs 1
//   i <decimal> <key>
//   f <8 hex digits: the float's bits> <readable value> <key>
//   crc32 <8 hex digits over every byte before this line>
//
// Keys are percent-escaped (every byte outside '!'..'~', and '%'), so any
// key fits on one line. Floats are read back from their bits alone, which
// keeps NaN payloads, infinities and -0 exact.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/storage/Result.hpp"

namespace eng {

struct FloatBits {
  std::uint32_t bits;
  bool operator==(const FloatBits&) const = default;
};
using PrefValue = std::variant<std::int32_t, FloatBits>;
using PrefsMap = std::map<std::string, PrefValue, std::less<>>;

std::string EncodePrefs(const PrefsMap& values);
// Fails with a text saying what is wrong and on which line.
Result<PrefsMap> DecodePrefs(std::string_view file);

}  // namespace eng
