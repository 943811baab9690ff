#include "engine/gl/GlTextures.hpp"

#include <algorithm>
#include <vector>

#include "engine/render/Texture.hpp"
#include "engine/gl/Gl.hpp"

namespace eng::gl {

namespace {

void PremultiplyRow(const uint8_t* s, uint8_t* d, int w) {
  for (int x = 0; x < w; ++x, s += 4, d += 4) {
    unsigned a = s[3];
    d[0] = static_cast<uint8_t>((s[0] * a + 127) / 255);
    d[1] = static_cast<uint8_t>((s[1] * a + 127) / 255);
    d[2] = static_cast<uint8_t>((s[2] * a + 127) / 255);
    d[3] = static_cast<uint8_t>(a);
  }
}

// Premultiplies alpha and turns the rows over (files start at the top, GL at
// the bottom), into a buffer kept between uploads.
void PrepareRows(const Texture& t, std::vector<uint8_t>& out) {
  const int w = t.width(), h = t.height();
  const auto& src = t.pixels();
  if (out.size() < src.size()) out.resize(src.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    PremultiplyRow(src.data() + static_cast<size_t>(y) * row, out.data() + static_cast<size_t>(h - 1 - y) * row, w);
}

// The same in place, for pixels the texture has handed over: no second
// buffer the size of the image (page faults at start-up, and peak memory).
void PrepareRowsInPlace(std::vector<uint8_t>& px, int w, int h) {
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> top(row);
  for (int y = 0, z = h - 1; y <= z; ++y, --z) {
    uint8_t* a = px.data() + static_cast<size_t>(y) * row;
    uint8_t* b = px.data() + static_cast<size_t>(z) * row;
    std::copy(a, a + row, top.begin());
    PremultiplyRow(b, a, w);
    if (y != z) PremultiplyRow(top.data(), b, w);
  }
}

// Uploads the smaller levels, each the 2 x 2 average of the one above. Done
// here rather than by glGenerateMipmap, which the software rasterizer runs as
// a draw per level and which costs far more at start-up.
void UploadMipChain(std::vector<uint8_t>& buf, int w, int h, std::vector<uint8_t>& tmp) {
  int level = 0;
  const uint8_t* src = buf.data();
  while (w > 1 || h > 1) {
    int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    tmp.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
    for (int y = 0; y < nh; ++y) {
      const uint8_t* r0 = src + static_cast<size_t>(std::min(2 * y, h - 1)) * static_cast<size_t>(w) * 4;
      const uint8_t* r1 = src + static_cast<size_t>(std::min(2 * y + 1, h - 1)) * static_cast<size_t>(w) * 4;
      uint8_t* d = tmp.data() + static_cast<size_t>(y) * static_cast<size_t>(nw) * 4;
      for (int x = 0; x < nw; ++x) {
        int x0 = std::min(2 * x, w - 1) * 4, x1 = std::min(2 * x + 1, w - 1) * 4;
        for (int c = 0; c < 4; ++c)
          d[x * 4 + c] = static_cast<uint8_t>((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) / 4);
      }
    }
    glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, tmp.data());
    // The new level becomes the source of the next; keep it in `buf`.
    std::copy(tmp.begin(), tmp.end(), buf.begin());
    src = buf.data();
    w = nw, h = nh;
  }
}

unsigned Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  const uint8_t px[4] = {r, g, b, a};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return id;
}

}  // namespace

GlTextures::~GlTextures() {
  for (auto& [k, e] : entries_) glDeleteTextures(1, &e.id);
  if (white_) glDeleteTextures(1, &white_);
  if (black_) glDeleteTextures(1, &black_);
}

unsigned GlTextures::White() {
  if (!white_) white_ = Solid(255, 255, 255, 255);
  return white_;
}

unsigned GlTextures::Black() {
  if (!black_) black_ = Solid(0, 0, 0, 0);
  return black_;
}

unsigned GlTextures::Get(const Texture& t) {
  if (t.width() <= 0 || t.height() <= 0) return White();
  if (auto it = entries_.find(&t);
      it != entries_.end() && it->second.id && it->second.ref.get() == &t && it->second.revision == t.revision())
    return it->second.id;
  if (t.pixels().size() != static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4) return White();
  Entry& e = entries_[&t];
  if (!e.id) glGenTextures(1, &e.id);
  e.ref = const_cast<Texture*>(&t);
  e.revision = t.revision();
  ++uploads_;
  // A texture read from a file gives its decoded pixels up once the GPU copy
  // draws (they come back from the file if ever needed again): rework them
  // in place. Others are copied into the buffer kept between uploads.
  DecodedImage own = const_cast<Texture&>(t).TakeReleasedPixels();
  std::vector<uint8_t>& buf = own.rgba.empty() ? scratch_ : own.rgba;
  if (own.rgba.empty())
    PrepareRows(t, scratch_);
  else
    PrepareRowsInPlace(own.rgba, t.width(), t.height());
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
  GLint wrap = t.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (t.filterMode == FilterMode::Point) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else {
    // Mipmaps keep the zoomed-out picture from shimmering.
    UploadMipChain(buf, t.width(), t.height(), mipScratch_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t.filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  return e.id;
}

void GlTextures::Collect() {
  // The upload buffers are as large as the largest texture; loads are over
  // by now, so give them back.
  std::vector<uint8_t>().swap(scratch_);
  std::vector<uint8_t>().swap(mipScratch_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.ref) {
      glDeleteTextures(1, &it->second.id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng::gl
