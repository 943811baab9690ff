#pragma once
// Glyphs of one font at one pixel size, baked once into a coverage bitmap
// (rasterised by FreeType, packed into one bitmap), and the layout of a
// text's glyph quads from them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Bounds.hpp"
#include "engine/ui/Text.hpp"

namespace eng {

class Font;
struct LocalMesh;

class GlyphAtlas {
 public:
  static constexpr int kFirst = 32, kCount = 224;  // Latin-1 from the space on

  // Null with an error logged when the font data cannot be read.
  static std::unique_ptr<GlyphAtlas> Bake(const Font& font, int pixelSize);
  ~GlyphAtlas();

  int pixelSize() const { return pixelSize_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // One byte of coverage per pixel, row 0 at the top.
  const std::vector<uint8_t>& bitmap() const { return bitmap_; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  bool HasGlyph(uint32_t codepoint) const;
  float Advance(uint32_t codepoint) const;

  // Lays `text` out in `rect` (local units; one unit is `unitsPerPixel` of the
  // atlas's pixels) by alignment, wrapping words at the rectangle's width.
  // Glyph quads go to `out` with atlas texture coordinates (v up, row 0 bottom).
  void Layout(std::string_view text, Rect rect, TextAnchor alignment, float lineSpacing, float unitsPerPixel,
              LocalMesh& out) const;

 private:
  GlyphAtlas() = default;
  struct Glyph;
  int pixelSize_ = 0, width_ = 0, height_ = 0;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::vector<uint8_t> bitmap_;
  std::vector<Glyph> glyphs_;
};

// Decodes UTF-8; a bad byte gives U+FFFD and moves on by one byte.
std::vector<uint32_t> DecodeUtf8(std::string_view s);

}  // namespace eng
