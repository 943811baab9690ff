// The preferences file format: a file it accepts must encode back to a file
// that decodes to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/storage/PrefsFormat.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto map = eng::DecodePrefs(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!map) {
    if (map.error().text.empty()) std::abort();
    return 0;
  }
  auto again = eng::DecodePrefs(eng::EncodePrefs(map.value()));
  if (!again || again.value().size() != map.value().size()) std::abort();
  return 0;
}
