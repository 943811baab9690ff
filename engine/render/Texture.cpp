/*
 * Makes textures from PNG bytes, baked files, encoded images in memory or plain code, and lets
 * decoded pixels be given up and decoded again later. FromFile prefers a matching baked form and
 * otherwise goes through FromPng. Reads pass through pixels(), which refills the buffer while
 * released_ is set; writes pass through mutablePixels(), which also cuts the tie to the source.
 * Comparing revision_ with fileRevision_ tells whether the pixels may still be released. SetPixel
 * leaves the call to Apply to its caller, while SetPixels and TakeContentOf make it themselves.
 */
#include "engine/render/Texture.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/FileRead.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"

namespace eng {

CG_DEFINE_TYPE(Texture, Asset, "Texture") {
  b.field("filterMode", &Texture::filterMode);
  b.field("wrapModeU", &Texture::wrapModeU);
  b.field("wrapModeV", &Texture::wrapModeV);
  b.field("sRGB", &Texture::sRGB);
}

namespace {
// Rounds to the nearest step after clamping: 0.5 gives 127.5 and so 128, and 2.0 gives 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); }

// The constant exists for its initializer, which registers the loader and the reloader during
// static initialization.
[[maybe_unused]] const bool kTextureLoader = [] {
  AssetDatabase::RegisterLoader(Texture::StaticType(), [](AssetDatabase& db, const std::string& path) {
    return std::unique_ptr<Object>(Texture::FromFile(db.readText(path), path, db.resolve(path)).release());
  });
  // The fresh content moves into the existing object, so pointers to the texture stay valid across
  // a reload.
  AssetDatabase::RegisterReloader(Texture::StaticType(), [](Object& asset, std::unique_ptr<Object> fresh) {
    static_cast<Texture&>(asset).TakeContentOf(std::move(static_cast<Texture&>(*fresh)));
  });
  return true;
}();
}  // namespace

Texture::Texture(int w, int h, Color fill) {
  width_ = std::max(0, w);
  height_ = std::max(0, h);
  // Widened before multiplying: 40000 x 40000 x 4 is 6.4 billion, too much for an int.
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, pixels_.begin() + static_cast<long>(i));
}

Color Texture::GetPixel(int x, int y) const {
  // Must come before the clamps: with a zero size the upper bound would be -1, and std::clamp is
  // undefined when it lies below the lower one.
  if (width_ == 0 || height_ == 0) return Color::clear();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const auto& px = pixels();
  // A failed second decode leaves the size set but the buffer empty.
  if (px.empty()) return Color::clear();
  const uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
  // Writes outside the image are ignored, whereas GetPixel clamps to the edge.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  auto& px = mutablePixels();
  if (px.empty()) return;
  uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

void Texture::SetPixels(int w, int h, std::vector<uint8_t> rgba) {
  // Signs are tested first, since a negative size would turn into a huge size_t. A 2 x 3 image
  // needs exactly 24 bytes.
  if (w < 0 || h < 0 || rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    throw std::invalid_argument("Texture::SetPixels: expected " + std::to_string(w) + "x" + std::to_string(h) +
                                " RGBA pixels");
  width_ = w;
  height_ = h;
  pixels_ = std::move(rgba);
  baked_.reset();
  share_ = ImageBudgetShare();  // pixels made in code are not a decoded file's
  sourceFile_.clear();
  encoded_.reset();
  // Otherwise the next pixels() would try to decode a source that is gone.
  released_ = false;
  Apply();
}

std::unique_ptr<Texture> Texture::FromPng(std::string_view bytes, const std::string& name,
                                          const std::string& sourceFile) {
  DecodedImage img = DecodeImage(bytes, name);
  auto t = std::make_unique<Texture>();
  t->width_ = img.width;
  t->height_ = img.height;
  t->pixels_ = std::move(img.rgba);
  t->share_ = std::move(img.share);
  t->sourceFile_ = sourceFile;
  return t;
}

std::unique_ptr<Texture> Texture::FromEncoded(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                              const std::string& name) {
  if (!bytes) throw std::runtime_error("cannot read image '" + name + "': no data");
  auto t = FromPng(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), name);
  // Moved only after decoding, because the view passed to FromPng points into these bytes.
  t->encoded_ = std::move(bytes);
  t->setName(name);
  return t;
}

namespace {

// The baked form of a PNG, or null (with the reason in `problem` when one
// was there but cannot be used).
std::shared_ptr<const BakedTexture> FindBaked(std::string_view png, const std::string& fullPath,
                                              TextureFileNote& problem) {
  if (fullPath.empty() || !BakedTexturesSupported()) return nullptr;
  const std::string path = BakedTexturePathFor(fullPath);
  if (path.empty()) return nullptr;
  FileReadFailure why;
  auto bytes = ReadRegularFile(path, std::size_t{256} << 20, &why);
  if (!bytes) {
    // A PNG without a baked file is normal, so a missing file leaves `problem` empty.
    if (why.code != ENOENT) problem = {true, why.text + "; decoding the PNG instead"};
    return nullptr;
  }
  try {
    auto baked = BakedTexture::Parse(std::move(*bytes), path);
    if (baked->Matches(png)) return baked;
    problem = {false, "baked texture '" + path +
                          "' was made from another version of the PNG (rebuild to refresh it); decoding the PNG instead"};
  } catch (const std::exception& e) {
    problem = {true, std::string(e.what()) + "; decoding the PNG instead"};
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Texture> Texture::FromFile(std::string_view png, const std::string& name, const std::string& fullPath,
                                           TextureFileNote* note) {
  TextureFileNote problem;
  if (auto baked = FindBaked(png, fullPath, problem)) {
    auto t = std::make_unique<Texture>();
    t->width_ = baked->width();
    t->height_ = baked->height();
    t->sourceFile_ = fullPath;
    t->released_ = true;  // the pixels are decoded from the PNG only if asked for
    t->baked_ = std::move(baked);
    return t;
  }
  if (note)
    *note = problem;
  else if (!problem.text.empty())
    (problem.damaged ? Log::Error : Log::Warning)(problem.text);
  return FromPng(png, name, fullPath);
}

std::unique_ptr<Texture> Texture::LoadFromFile(const std::string& fullPath, TextureFileNote* note) {
  // The decoder's own limits bound the pixels; this bounds the file.
  FileReadFailure why;
  auto bytes = ReadRegularFile(fullPath, std::size_t{256} << 20, &why);
  if (!bytes) throw std::runtime_error("cannot read image '" + fullPath + "': " + why.text);
  return FromFile(*bytes, fullPath, fullPath, note);
}

void Texture::TakeContentOf(Texture&& other) {
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = std::move(other.pixels_);
  share_ = std::move(other.share_);
  sourceFile_ = std::move(other.sourceFile_);
  encoded_ = std::move(other.encoded_);
  // Travels with the pixels: a texture read from its baked form arrives with an empty buffer and
  // this flag set, so pixels() decodes when asked.
  released_ = other.released_;
  // The baked form serves first uploads only; a baked-only read decodes its PNG on upload.
  baked_.reset();
  Apply();
  fileRevision_ = revision_;  // the file's own pixels again: the upload may take them
}

bool Texture::ReleasePixels() { return !TakeReleasedPixels().rgba.empty(); }

DecodedImage Texture::TakeReleasedPixels() {
  DecodedImage out;
  // Needs a source to decode again and no Apply since the load. A freshly loaded texture has both
  // revisions at 0; one Apply makes them 1 and 0, and release is refused.
  if (released_ || (sourceFile_.empty() && !encoded_) || revision_ != fileRevision_ || pixels_.empty()) return out;
  out.width = width_;
  out.height = height_;
  out.rgba.swap(pixels_);
  out.share = std::move(share_);
  released_ = true;
  return out;
}

const std::vector<uint8_t>& Texture::pixels() const {
  if (released_) {
    // Cleared before decoding, so a failure is logged once and later calls return the empty buffer
    // without trying again.
    released_ = false;
    try {
      DecodedImage img;
      if (encoded_) {
        img = DecodeImage(std::string_view(reinterpret_cast<const char*>(encoded_->data()), encoded_->size()), name());
      } else {
        FileReadFailure why;
        auto bytes = ReadRegularFile(sourceFile_, std::size_t{256} << 20, &why);
        if (!bytes) throw std::runtime_error(why.text);
        img = DecodeImage(*bytes, sourceFile_);
      }
      // Callers index the buffer by width_ and height_, so an image of another size must not get
      // in.
      if (img.width != width_ || img.height != height_) throw std::runtime_error("the file has changed size");
      pixels_ = std::move(img.rgba);
      share_ = std::move(img.share);
    } catch (const std::exception& e) {
      Log::Error("Texture '" + name() + "': cannot decode its pixels again: " + e.what());
    }
  }
  return pixels_;
}

std::vector<uint8_t>& Texture::mutablePixels() {
  (void)pixels();
  // pixels() has to run first: it may need the source that is dropped from here on.
  baked_.reset();
  sourceFile_.clear();  // changed in code: no longer the file's pixels, never released
  encoded_.reset();
  return pixels_;
}

}  // namespace eng
