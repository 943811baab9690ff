// Font files: load, bake a small atlas and lay a text out with it.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "engine/runtime/Log.hpp"
#include "engine/ui/DrawGeometry.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/GlyphAtlas.hpp"

// Runs input bytes through font loading, atlas baking at size 12 and layout of a fixed two-line
// text with multi-byte UTF-8 characters; a runtime_error counts as a normal refusal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so one capture serves all runs; clearing it each time stops messages piling up.
  static eng::LogCapture quiet;
  quiet.clear();
  try {
    auto font = eng::Font::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ttf");
    if (auto atlas = eng::GlyphAtlas::Bake(*font, 12)) {
      eng::LocalMesh mesh;
      atlas->Layout("Hello, world \xC3\xA9\xE2\x82\xAC\n?", eng::Rect{0, 0, 100, 40}, eng::TextAnchor::MiddleCenter, 1.0f,
                    1.0f, mesh);
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
