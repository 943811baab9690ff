#pragma once
// GPU copies of textures, uploaded on first use and again when the texture's
// revision changes. Entries hold a Ref, so a freed texture is never confused
// with a new one at the same address.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/scene/Object.hpp"

namespace eng {
class Texture;
}

namespace eng::gl {

class GlTextures {
 public:
  GlTextures() = default;
  ~GlTextures();
  GlTextures(const GlTextures&) = delete;
  GlTextures& operator=(const GlTextures&) = delete;

  unsigned Get(const Texture& t);
  unsigned White();  // 1x1 opaque white, for untextured quads
  unsigned Black();  // 1x1 zero coverage
  // Drops uploads whose texture is gone.
  void Collect();
  size_t size() const { return entries_.size(); }
  int uploadsSinceStart() const { return uploads_; }

 private:
  struct Entry {
    Ref<Texture> ref;
    unsigned id = 0;
    uint32_t revision = 0;
    int width = 0, height = 0, levels = 0;  // of the GL storage
    bool srgb = false;                      // SRGB8_ALPHA8 storage
    int sampling = -1;                      // SamplingOf when last set
  };
  static int SamplingOf(const Texture& t);
  // Binds the entry's GL texture, with storage for `t`, for a new upload.
  Entry& Upload(const Texture& t);
  std::unordered_map<const Texture*, Entry> entries_;
  std::vector<uint8_t> scratch_, mipScratch_, strip_;
  unsigned white_ = 0, black_ = 0;
  int uploads_ = 0;
};

}  // namespace eng::gl
