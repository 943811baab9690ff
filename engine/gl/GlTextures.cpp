#include "engine/gl/GlTextures.hpp"

#include <algorithm>
#include <vector>

#include "engine/render/Texture.hpp"
#include "engine/render/TexturePrep.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/gl/Gl.hpp"

namespace eng::gl {

namespace {

// Premultiplies and flips into a buffer kept between uploads.
void PrepareRows(const Texture& t, std::vector<uint8_t>& out) {
  const auto& src = t.pixels();
  if (out.size() < src.size()) out.resize(src.size());
  eng::PrepareRows(src.data(), t.width(), t.height(), out.data());
}

// Uploads the smaller levels, each the 2 x 2 average of the one above. Done
// here rather than by glGenerateMipmap, which the software rasterizer runs as
// a draw per level and which costs far more at start-up.
void UploadMipChain(std::vector<uint8_t>& buf, int w, int h, std::vector<uint8_t>& tmp) {
  int level = 0;
  while (w > 1 || h > 1) {
    int nw = MipSide(w, 1), nh = MipSide(h, 1);
    tmp.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
    HalveLevel(buf.data(), w, h, tmp.data());
    glTexSubImage2D(GL_TEXTURE_2D, ++level, 0, 0, nw, nh, GL_RGBA, GL_UNSIGNED_BYTE, tmp.data());
    // The new level becomes the source of the next; keep it in `buf`.
    std::copy(tmp.begin(), tmp.end(), buf.begin());
    w = nw, h = nh;
  }
}

// A baked texture's first `levels` levels, block by block through one small
// strip buffer: nothing the size of the image is allocated or faulted in on
// our side. False when a block is damaged.
bool UploadBaked(const BakedTexture& b, int levels, std::vector<uint8_t>& strip) {
  strip.resize(kBakedBlockBytes);
  for (const BakedTexture::Block& k : b.blocks()) {
    if (static_cast<int>(k.level) >= levels) break;
    if (!b.Decode(k, strip.data())) return false;
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(k.level), 0, static_cast<GLint>(k.firstRow),
                    b.levelWidth(static_cast<int>(k.level)), static_cast<GLsizei>(k.rows), GL_RGBA, GL_UNSIGNED_BYTE,
                    strip.data());
  }
  return true;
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

int GlTextures::SamplingOf(const Texture& t) {
  return static_cast<int>(t.filterMode) | static_cast<int>(t.wrapModeU) << 4 | static_cast<int>(t.wrapModeV) << 8;
}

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

namespace {

GLint GlWrap(TextureWrapMode m) {
  switch (m) {
    case TextureWrapMode::Repeat: return GL_REPEAT;
    case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
    case TextureWrapMode::Clamp: break;
  }
  return GL_CLAMP_TO_EDGE;
}

void SetSampling(const Texture& t) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GlWrap(t.wrapModeU));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GlWrap(t.wrapModeV));
  if (t.filterMode == FilterMode::Point) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t.filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
}

}  // namespace

unsigned GlTextures::Get(const Texture& t) {
  if (t.width() <= 0 || t.height() <= 0) return White();
  if (auto it = entries_.find(&t);
      it != entries_.end() && it->second.id && it->second.ref.get() == &t && it->second.revision == t.revision()) {
    // Sampling settings are plain fields: changed in code or by a loader, they take effect without a re-upload.
    Entry& e = it->second;
    if (e.sampling != SamplingOf(t)) {
      glBindTexture(GL_TEXTURE_2D, e.id);
      SetSampling(t);
      e.sampling = SamplingOf(t);
    }
    if (e.srgb == t.sRGB) return e.id;
  }
  // A baked texture goes up without its pixels ever being decoded; a damaged
  // block falls back to the PNG below.
  if (auto baked = t.baked(); baked && t.revision() == 0) {
    const_cast<Texture&>(t).DropBaked();  // used once: later uploads decode the PNG
    Entry& e = Upload(t);
    if (UploadBaked(*baked, e.levels, strip_)) {
      SetSampling(t);
      e.sampling = SamplingOf(t);
      const_cast<Texture&>(t).ReleasePixels();  // in case someone had them decoded
      return e.id;
    }
    Log::Error(baked->name() + ": a block is damaged; decoding the PNG instead");
  }
  if (t.pixels().size() != static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4) return White();
  Entry& e = Upload(t);
  // A texture read from a file gives its decoded pixels up once the GPU copy
  // draws (they come back from the file if ever needed again): rework them
  // in place. Others are copied into the buffer kept between uploads.
  DecodedImage own = const_cast<Texture&>(t).TakeReleasedPixels();
  std::vector<uint8_t>& buf = own.rgba.empty() ? scratch_ : own.rgba;
  if (own.rgba.empty())
    PrepareRows(t, scratch_);
  else
    PrepareRowsInPlace(own.rgba.data(), t.width(), t.height());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
  if (e.levels > 1) UploadMipChain(buf, t.width(), t.height(), mipScratch_);
  SetSampling(t);
  e.sampling = SamplingOf(t);
  return e.id;
}

GlTextures::Entry& GlTextures::Upload(const Texture& t) {
  // Mipmaps keep the zoomed-out picture from shimmering (the art's thin
  // outlines break up without them); point filtering needs level 0 only.
  const int levels = t.filterMode == FilterMode::Point ? 1 : MipLevelCount(t.width(), t.height());
  Entry& e = entries_[&t];
  if (e.id && (e.width != t.width() || e.height != t.height() || e.levels != levels || e.srgb != t.sRGB)) {
    glDeleteTextures(1, &e.id);
    e.id = 0;
  }
  const bool fresh = e.id == 0;
  if (fresh) glGenTextures(1, &e.id);
  e.ref = const_cast<Texture*>(&t);
  e.revision = t.revision();
  ++uploads_;
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (fresh) {
    // The whole chain at once and immutable: level by level, the software
    // driver rebuilds the mip tree when later levels arrive, copying every
    // level a second time (tens of megabytes at start-up). Re-uploads of the
    // same size write into it again.
    // Colour data is stored sRGB-encoded, so sampling (and filtering) returns linear values.
    glTexStorage2D(GL_TEXTURE_2D, levels, t.sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, t.width(), t.height());
    e.width = t.width(), e.height = t.height(), e.levels = levels, e.srgb = t.sRGB;
  }
  return e;
}

void GlTextures::Collect() {
  // The upload buffers are as large as the largest texture; loads are over
  // by now, so give them back.
  std::vector<uint8_t>().swap(scratch_);
  std::vector<uint8_t>().swap(mipScratch_);
  std::vector<uint8_t>().swap(strip_);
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
