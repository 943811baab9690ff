#pragma once
// The glyph atlases the canvas pass asks for: baked once per font and pixel
// size, uploaded as R8 textures (coverage in red; the text shader reads it as
// premultiplied white). Needs a current context for its whole life.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/identity/Object.hpp"
#include "engine/ui/CanvasBatch.hpp"
#include "engine/ui/GlyphAtlas.hpp"

namespace eng::gl {

class GlGlyphAtlases final : public GlyphSource {
 public:
  GlGlyphAtlases() = default;
  ~GlGlyphAtlases();
  GlGlyphAtlases(const GlGlyphAtlases&) = delete;
  GlGlyphAtlases& operator=(const GlGlyphAtlases&) = delete;

  Atlas Get(const Font& font, int pixelSize) override;

 private:
  struct Entry {
    Ref<Font> font;
    std::unique_ptr<GlyphAtlas> atlas;  // null for a font that could not be baked
    unsigned texture = 0;
  };
  std::unordered_map<uint64_t, Entry> entries_;  // (font instance id, size)
};

}  // namespace eng::gl
