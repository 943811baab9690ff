#include "engine/render/Texture.hpp"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(Texture, Asset, "Texture") {
  b.field("filterMode", &Texture::filterMode);
  b.field("wrapMode", &Texture::wrapMode);
}

namespace {
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); }

[[maybe_unused]] const bool kTextureLoader = [] {
  AssetDatabase::RegisterLoader(Texture::StaticType(), [](AssetDatabase& db, const std::string& path) {
    return std::unique_ptr<Object>(Texture::LoadFromFile(db.fullPath(path)).release());
  });
  return true;
}();
}  // namespace

Texture::Texture(int w, int h, Color fill) {
  width_ = std::max(0, w);
  height_ = std::max(0, h);
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, pixels_.begin() + static_cast<long>(i));
}

Color Texture::GetPixel(int x, int y) const {
  if (width_ == 0 || height_ == 0) return Color::clear();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

void Texture::SetPixels(int w, int h, std::vector<uint8_t> rgba) {
  if (w < 0 || h < 0 || rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    throw std::invalid_argument("Texture::SetPixels: expected " + std::to_string(w) + "x" + std::to_string(h) +
                                " RGBA pixels");
  width_ = w;
  height_ = h;
  pixels_ = std::move(rgba);
  Apply();
}

std::unique_ptr<Texture> Texture::LoadFromFile(const std::string& fullPath) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(fullPath.c_str(), &w, &h, &n, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    throw std::runtime_error("cannot read image '" + fullPath + "': " + (why ? why : "unknown error"));
  }
  auto t = std::make_unique<Texture>();
  t->width_ = w;
  t->height_ = h;
  t->pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return t;
}

}  // namespace eng
