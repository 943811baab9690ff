// The --input script parser: any text is a script or one error line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/runner/InputScript.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string err;
  auto script = colorgame::ParseInputScript(text, "fuzz.txt", &err);
  if (!script && err.empty()) std::abort();  // a refusal always says why
  return 0;
}
