/*
 * Turns a font's outlines into one coverage bitmap, then turns strings into textured quads that
 * sample it. Bake opens the bytes with FreeType, sizes the face and renders each code point from
 * kFirst on into its own small bitmap before packing, so a side that proves too small costs a
 * repack but no new rendering. Metrics and glyph boxes are kept in atlas pixels; Layout breaks
 * lines in those pixels and converts to the rectangle's units only as it emits a quad. Layout and
 * Advance read only what Bake stored, so neither needs the font or FreeType again.
 */
#include "engine/ui/GlyphAtlas.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/DrawGeometry.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/ui/Font.hpp"

namespace eng {

// Where a glyph sits in the atlas (pixels, y down) and how it is placed
// relative to the pen (pixels, y down from the baseline).
struct GlyphAtlas::Glyph {
  // x1 and y1 are exclusive. An all-zero box marks a glyph with nothing to draw, which may still
  // have an advance.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float xoff = 0, yoff = 0, xoff2 = 0, yoff2 = 0;
  float xadvance = 0;
};

// Defined here because destroying the glyph vector needs the complete Glyph type, which the header
// only declares.
GlyphAtlas::~GlyphAtlas() = default;

// The lead byte's high bits give the length and each continuation byte adds six bits. For example
// C3 A9 starts with cp = 3 and becomes 3 * 64 + 0x29 = 0xE9.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      len = 1, cp = c;
    } else if ((c >> 5) == 6) {
      len = 2, cp = c & 0x1Fu;
    } else if ((c >> 4) == 14) {
      len = 3, cp = c & 0x0Fu;
    } else if ((c >> 3) == 30) {
      len = 4, cp = c & 0x07u;
    }
    // A sequence cut off by the end of the string fails here, before the loop could read past it.
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skipping just one byte lets a valid character right after a broken lead byte still be
      // decoded.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

namespace {

struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  ~FtLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
};
struct FtFace {
  FT_Face face = nullptr;
  ~FtFace() {
    if (face) FT_Done_Face(face);
  }
};

}  // namespace

std::unique_ptr<GlyphAtlas> GlyphAtlas::Bake(const Font& font, int pixelSize) {
  // pixelSize() reports this clamped size, which may differ from the one asked for.
  pixelSize = std::clamp(pixelSize, 4, 256);
  const auto& data = font.data();
  auto bad = [&](const std::string& why) -> std::unique_ptr<GlyphAtlas> {
    Log::Error("Font '" + font.name() + "' cannot be read: " + why);
    return nullptr;
  };
  // FreeType checks every table it reads; fonts are untrusted files.
  FtLibrary ft;
  // Declared after the library so that it is destroyed first: closing the library also frees its
  // faces, and this handle would then dangle.
  FtFace f;
  if (!ft.lib) return bad("the font library did not start");
  // FreeType does not copy the bytes, so the font's data must stay alive and unchanged while the
  // face is open.
  if (data.empty() || FT_New_Memory_Face(ft.lib, data.data(), static_cast<FT_Long>(data.size()), 0, &f.face) != 0)
    return bad("not a font file");
  FT_Face face = f.face;
  // The ascender to descender span divides the scale below, so it must be positive.
  if (!FT_IS_SCALABLE(face) || face->ascender - face->descender <= 0) return bad("no usable outline metrics");
  // Size so that ascender to descender spans pixelSize, as the layout expects.
  FT_Size_RequestRec req{};
  req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  // FreeType takes the height in 1/64 pixel: 32 pixels are passed as 2048.
  req.height = static_cast<FT_Long>(pixelSize) * 64;
  if (FT_Request_Size(face, &req) != 0) return bad("cannot be sized");
  // Converts font units to pixels. With ascender 1900, descender -500 and size 24 it is 0.01,
  // giving an ascent of 19 and a descent of -5.
  const float scale = static_cast<float>(pixelSize) / static_cast<float>(face->ascender - face->descender);

  std::unique_ptr<GlyphAtlas> a(new GlyphAtlas());
  a->pixelSize_ = pixelSize;
  a->ascent_ = static_cast<float>(face->ascender) * scale;
  a->descent_ = static_cast<float>(face->descender) * scale;
  // A face whose line height is smaller than its span would give a negative gap, so the gap stops
  // at zero.
  a->lineGap_ = std::max(0.0f, static_cast<float>(face->height - (face->ascender - face->descender)) * scale);
  a->glyphs_.resize(kCount);

  // A glyph far larger than the size asked for is damage, not design: it is
  // left out rather than rendered into a huge bitmap.
  const long maxSide = 8L * pixelSize + 64;
  std::vector<std::vector<uint8_t>> bitmaps(kCount);
  std::vector<stbrp_rect> rects(kCount);
  for (int i = 0; i < kCount; ++i) {
    Glyph& g = a->glyphs_[static_cast<size_t>(i)];
    // A glyph skipped further down keeps this empty rectangle, which takes no room and does not
    // make the packing fail.
    rects[static_cast<size_t>(i)] = stbrp_rect{i, 0, 0, 0, 0, 0};
    // A character the font lacks gets its missing-glyph box (index 0).
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(kFirst + i));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    float adv = static_cast<float>(slot->advance.x) / 64.0f;
    // Stored before the later skips so that a space, which has no bitmap, still moves the pen.
    g.xadvance = std::isfinite(adv) && std::fabs(adv) <= static_cast<float>(maxSide) ? adv : 0;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // The box is in 1/64 pixel. It is tested before rendering because rendering is what allocates
    // the bitmap; at size 32 the limit is 320 pixels.
    if ((box.xMax - box.xMin) / 64 > maxSide || (box.yMax - box.yMin) / 64 > maxSide) continue;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) continue;
    if (bm.width > static_cast<unsigned>(maxSide) || bm.rows > static_cast<unsigned>(maxSide)) continue;
    auto& px = bitmaps[static_cast<size_t>(i)];
    px.resize(static_cast<size_t>(bm.width) * bm.rows);
    for (unsigned y = 0; y < bm.rows; ++y) {
      // Rows may be padded, so the step is the pitch and not the width. A negative pitch stores
      // the bottom row first; both cases are copied out top row first.
      const unsigned char* row = bm.pitch >= 0 ? bm.buffer + static_cast<long>(y) * bm.pitch
                                               : bm.buffer + static_cast<long>(bm.rows - 1 - y) * -bm.pitch;
      std::copy_n(row, bm.width, px.begin() + static_cast<long>(y) * bm.width);
    }
    g.xoff = static_cast<float>(slot->bitmap_left);
    // bitmap_top counts upward from the baseline, hence the sign. A top of 20 with 24 rows gives
    // yoff -20 and yoff2 4, so 4 pixels hang below the baseline.
    g.yoff = -static_cast<float>(slot->bitmap_top);
    g.xoff2 = g.xoff + static_cast<float>(bm.width);
    g.yoff2 = g.yoff + static_cast<float>(bm.rows);
    // One pixel of padding keeps bilinear sampling from bleeding between glyphs.
    rects[static_cast<size_t>(i)].w = static_cast<int>(bm.width) + 1;
    rects[static_cast<size_t>(i)].h = static_cast<int>(bm.rows) + 1;
  }
  // Grow the bitmap until every glyph fits.
  for (int side = 128; side <= 4096; side *= 2) {
    // With at least as many nodes as the target is wide, the packer can work at single-pixel
    // precision.
    std::vector<stbrp_node> nodes(static_cast<size_t>(side));
    stbrp_context pc;
    stbrp_init_target(&pc, side, side, nodes.data(), side);
    for (auto& r : rects) r.was_packed = 0;
    // Succeeds only when all rectangles fit. The packer hands them back in their original order,
    // so index i still matches its bitmap and glyph.
    if (!stbrp_pack_rects(&pc, rects.data(), kCount)) continue;
    a->width_ = a->height_ = side;
    a->bitmap_.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    for (int i = 0; i < kCount; ++i) {
      const stbrp_rect& r = rects[static_cast<size_t>(i)];
      Glyph& g = a->glyphs_[static_cast<size_t>(i)];
      const auto& px = bitmaps[static_cast<size_t>(i)];
      if (px.empty()) continue;
      // Takes the padding off again; that strip stays zero in the atlas.
      const int w = r.w - 1, h = r.h - 1;
      g.x0 = r.x, g.y0 = r.y, g.x1 = r.x + w, g.y1 = r.y + h;
      for (int y = 0; y < h; ++y)
        std::copy_n(px.begin() + static_cast<long>(y) * w, w,
                    a->bitmap_.begin() + (static_cast<long>(r.y + y) * side + r.x));
    }
    return a;
  }
  Log::Error("Font '" + font.name() + "' does not fit an atlas at size " + std::to_string(pixelSize));
  return nullptr;
}

// Tests the baked range 32 to 255 only, so it is also true for a character the font lacks, which
// has the missing-glyph box.
bool GlyphAtlas::HasGlyph(uint32_t cp) const { return cp >= kFirst && cp < kFirst + kCount; }

float GlyphAtlas::Advance(uint32_t cp) const {
  // '?' lies inside the baked range, so the index below is valid for any code point.
  if (!HasGlyph(cp)) cp = '?';
  return glyphs_[cp - kFirst].xadvance;
}

void GlyphAtlas::Layout(std::string_view text, Rect rect, TextAnchor alignment, float lineSpacing, float unitsPerPixel,
                        LocalMesh& out) const {
  if (unitsPerPixel <= 0) return;
  std::vector<uint32_t> cps = DecodeUtf8(text);
  const float maxWidth = rect.width / unitsPerPixel;  // in atlas pixels
  // Break into lines: at '\n', and before a word that would cross the width.
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  // SIZE_MAX means the current line has no space to break at.
  size_t lineStart = 0, lastSpace = SIZE_MAX;
  float x = 0, widthAtSpace = 0;
  auto push = [&](size_t b, size_t e, float w) { lines.push_back({b, e, w}); };
  for (size_t i = 0; i < cps.size(); ++i) {
    uint32_t c = cps[i];
    if (c == '\n') {
      // The newline belongs to neither line. A trailing one leaves an empty last line, which
      // counts in the block's height.
      push(lineStart, i, x);
      lineStart = i + 1, x = 0, lastSpace = SIZE_MAX;
      continue;
    }
    if (c == '\r') continue;
    float adv = Advance(c);
    if (c == ' ') {
      lastSpace = i;
      widthAtSpace = x;
    } else if (x + adv > maxWidth && lastSpace != SIZE_MAX && maxWidth > 0) {
      push(lineStart, lastSpace, widthAtSpace);
      lineStart = lastSpace + 1;
      x = 0;
      for (size_t k = lineStart; k < i; ++k) x += Advance(cps[k]);
      lastSpace = SIZE_MAX;
    }
    x += adv;
  }
  // Runs for empty text too, so there is at least one line and lines.size() - 1 below cannot wrap
  // around.
  push(lineStart, cps.size(), x);

  const float lh = lineHeight() * lineSpacing;
  const float total = ascent_ - descent_ + lh * static_cast<float>(lines.size() - 1);
  // The value counts row by row in threes: 5 gives column 2 and row 1, right-aligned in the
  // middle.
  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  const float rectH = rect.height / unitsPerPixel;
  // Top of the text block, measured down from the rectangle's top, in atlas pixels.
  float top = row == 0 ? 0 : row == 1 ? (rectH - total) * 0.5f : rectH - total;
  const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& L = lines[li];
    // A line wider than the rectangle gets a negative start here when centred or right-aligned,
    // and spills over the left edge.
    float penX = col == 0 ? 0 : col == 1 ? (maxWidth - L.width) * 0.5f : maxWidth - L.width;
    float baseline = top + ascent_ + lh * static_cast<float>(li);
    for (size_t i = L.begin; i < L.end; ++i) {
      uint32_t c = cps[i];
      if (c == '\r') continue;
      if (!HasGlyph(c)) c = '?';
      const Glyph& g = glyphs_[c - kFirst];
      if (g.x1 > g.x0 && g.y1 > g.y0) {
        // Atlas pixels, y down from the rectangle's top edge.
        float gx0 = penX + g.xoff, gx1 = penX + g.xoff2;
        float gy0 = baseline + g.yoff, gy1 = baseline + g.yoff2;
        // Flips y: the quad's origin is its lower edge, which is gy1 measured down from the top.
        Rect pos{rect.x + gx0 * unitsPerPixel, rect.yMax() - gy1 * unitsPerPixel, (gx1 - gx0) * unitsPerPixel,
                 (gy1 - gy0) * unitsPerPixel};
        // The bitmap is uploaded bottom row first, so v counts up from its last row.
        Rect uv{static_cast<float>(g.x0) * iw, 1 - static_cast<float>(g.y1) * ih, static_cast<float>(g.x1 - g.x0) * iw,
                static_cast<float>(g.y1 - g.y0) * ih};
        out.AddQuad(pos, uv);
      }
      // Advances for glyphs without a quad as well, which is how spaces take up room.
      penX += g.xadvance;
    }
  }
}

}  // namespace eng
