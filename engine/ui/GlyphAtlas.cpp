#include "engine/ui/GlyphAtlas.hpp"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/DrawGeometry.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/ui/Font.hpp"

namespace eng {

struct GlyphAtlas::Glyph {
  stbtt_packedchar pc;
};

GlyphAtlas::~GlyphAtlas() = default;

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
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::unique_ptr<GlyphAtlas> GlyphAtlas::Bake(const Font& font, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, 256);
  const auto& data = font.data();
  stbtt_fontinfo info;
  if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    Log::Error("Font '" + font.name() + "' cannot be read");
    return nullptr;
  }
  std::unique_ptr<GlyphAtlas> a(new GlyphAtlas());
  a->pixelSize_ = pixelSize;
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  a->ascent_ = static_cast<float>(asc) * scale;
  a->descent_ = static_cast<float>(desc) * scale;
  a->lineGap_ = static_cast<float>(gap) * scale;
  a->glyphs_.resize(kCount);
  std::vector<stbtt_packedchar> pcs(kCount);
  // Grow the bitmap until every glyph fits.
  for (int side = 128; side <= 4096; side *= 2) {
    a->bitmap_.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, a->bitmap_.data(), side, side, 0, 1, nullptr)) break;
    int ok = stbtt_PackFontRange(&pc, data.data(), 0, static_cast<float>(pixelSize), kFirst, kCount, pcs.data());
    stbtt_PackEnd(&pc);
    if (ok) {
      a->width_ = a->height_ = side;
      for (int i = 0; i < kCount; ++i) a->glyphs_[static_cast<size_t>(i)].pc = pcs[static_cast<size_t>(i)];
      return a;
    }
  }
  Log::Error("Font '" + font.name() + "' does not fit an atlas at size " + std::to_string(pixelSize));
  return nullptr;
}

bool GlyphAtlas::HasGlyph(uint32_t cp) const { return cp >= kFirst && cp < kFirst + kCount; }

float GlyphAtlas::Advance(uint32_t cp) const {
  if (!HasGlyph(cp)) cp = '?';
  return glyphs_[cp - kFirst].pc.xadvance;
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
  size_t lineStart = 0, lastSpace = SIZE_MAX;
  float x = 0, widthAtSpace = 0;
  auto push = [&](size_t b, size_t e, float w) { lines.push_back({b, e, w}); };
  for (size_t i = 0; i < cps.size(); ++i) {
    uint32_t c = cps[i];
    if (c == '\n') {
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
  push(lineStart, cps.size(), x);

  const float lh = lineHeight() * lineSpacing;
  const float total = ascent_ - descent_ + lh * static_cast<float>(lines.size() - 1);
  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  const float rectH = rect.height / unitsPerPixel;
  // Top of the text block, measured down from the rectangle's top, in atlas pixels.
  float top = row == 0 ? 0 : row == 1 ? (rectH - total) * 0.5f : rectH - total;
  const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& L = lines[li];
    float penX = col == 0 ? 0 : col == 1 ? (maxWidth - L.width) * 0.5f : maxWidth - L.width;
    float baseline = top + ascent_ + lh * static_cast<float>(li);
    for (size_t i = L.begin; i < L.end; ++i) {
      uint32_t c = cps[i];
      if (c == '\r') continue;
      if (!HasGlyph(c)) c = '?';
      const stbtt_packedchar& g = glyphs_[c - kFirst].pc;
      if (g.x1 > g.x0 && g.y1 > g.y0) {
        // Atlas pixels, y down from the rectangle's top edge.
        float gx0 = penX + g.xoff, gx1 = penX + g.xoff2;
        float gy0 = baseline + g.yoff, gy1 = baseline + g.yoff2;
        Rect pos{rect.x + gx0 * unitsPerPixel, rect.yMax() - gy1 * unitsPerPixel, (gx1 - gx0) * unitsPerPixel,
                 (gy1 - gy0) * unitsPerPixel};
        // The bitmap is uploaded bottom row first, so v counts up from its last row.
        Rect uv{static_cast<float>(g.x0) * iw, 1 - static_cast<float>(g.y1) * ih, static_cast<float>(g.x1 - g.x0) * iw,
                static_cast<float>(g.y1 - g.y0) * ih};
        out.AddQuad(pos, uv);
      }
      penX += g.xadvance;
    }
  }
}

}  // namespace eng
