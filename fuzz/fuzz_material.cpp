// Material files; texture references resolve against the real assets folder.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/Material.hpp"
#include "engine/runtime/Log.hpp"

// Parses the input as a material and discards the result, accepting a runtime_error as a refusal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static eng::LogCapture quiet;
  // Shared by all runs, so any state it holds carries over between inputs.
  static eng::AssetDatabase db;
  quiet.clear();
  try {
    (void)eng::Material::FromJson(std::string(reinterpret_cast<const char*>(data), size), &db);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
