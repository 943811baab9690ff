// Feeds arbitrary bytes to the binary stream reader. Beyond "no crash, no
// sanitizer report", a string it accepts must survive a write and a re-read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/storage/Nrbf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto text = eng::ReadNrbfString(input, 1u << 20);
  if (!text) {
    if (text.error().text.empty()) std::abort();
    return 0;
  }
  auto stream = eng::WriteNrbfString(text.value());
  if (!stream) std::abort();
  auto again = eng::ReadNrbfString(stream.value(), 1u << 20);
  if (!again || again.value() != text.value()) std::abort();
  return 0;
}
