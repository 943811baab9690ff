/*
 * Bakes a glyph atlas the first time a font and pixel size are asked for, uploads it as a
 * one-channel texture and serves both from a cache afterwards. A failed bake is cached as well,
 * with no atlas and texture 0, so later calls return empty without baking again. Textures are
 * deleted by hand, while the atlas images go with their entries.
 */
#include "engine/gl/GlGlyphAtlases.hpp"

#include <algorithm>
#include <vector>

#include "engine/gl/Gl.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/GlyphAtlas.hpp"

namespace eng::gl {

GlGlyphAtlases::~GlGlyphAtlases() {
  for (auto& [k, e] : entries_)
    if (e.texture) glDeleteTextures(1, &e.texture);
}

GlyphSource::Atlas GlGlyphAtlases::Get(const Font& f, int pixelSize) {
  // Font id 3 at size 20 gives 3072 ^ 20 = 3092.
  uint64_t key = (f.instanceId() << 10) ^ static_cast<uint64_t>(pixelSize);
  auto it = entries_.find(key);
  if (it != entries_.end() && it->second.font.get() == &f) return {it->second.atlas.get(), it->second.texture};
  Entry e;
  e.font = const_cast<Font*>(&f);
  e.atlas = GlyphAtlas::Bake(f, pixelSize);
  if (!e.atlas) {
    if (it != entries_.end() && it->second.texture) glDeleteTextures(1, &it->second.texture);
    entries_[key] = std::move(e);
    return {};
  }
  // Coverage in the red channel; the text shader reads it as premultiplied white.
  std::vector<uint8_t> rows(e.atlas->bitmap().size());
  const int w = e.atlas->width(), h = e.atlas->height();
  // GL takes the first row as the bottom one, so rows are turned over: with h = 3, row 0 lands in
  // row 2.
  for (int y = 0; y < h; ++y)
    std::copy_n(e.atlas->bitmap().begin() + static_cast<long>(y) * w, w,
                rows.begin() + static_cast<long>(h - 1 - y) * w);
  glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  // Rows are w bytes without padding; the default alignment of 4 would skew a width such as 5.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, rows.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (it != entries_.end() && it->second.texture) glDeleteTextures(1, &it->second.texture);
  const Atlas out{e.atlas.get(), e.texture};
  entries_[key] = std::move(e);
  return out;
}

}  // namespace eng::gl
