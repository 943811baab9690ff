#pragma once
// A texture baked at build time from its PNG: the pixels exactly as the
// upload would make them (premultiplied, rows bottom-up, the whole mip chain),
// in LZ4 blocks of a few rows, so loading is a fast decompress straight into
// the upload instead of a PNG decode plus the CPU work on it. The PNG stays
// the source: a baked file records the size and hash of the PNG it came from
// and is used only while they match.
//
// Baked files are untrusted like any file on disk: Parse checks the header,
// every size and the block table (no overflow, blocks exactly covering every
// level, lengths adding up to the file) before anything is allocated for the
// pixels; a block that does not decompress to its exact size is refused.
//
// Layout (little-endian): "GTEX", u32 version, u64 PNG size, u64 PNG hash,
// u32 width, u32 height, u32 levels, u32 block count, then per block
// {u32 level, u32 first row, u32 rows, u32 compressed size}, then the blocks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/TexturePrep.hpp"

namespace eng {

struct DecodedImage;

// Baked files sit under the baked folder at the PNG's path below the assets
// root plus this suffix.
inline constexpr std::string_view kBakedTextureSuffix = ".gputex";
// Raw bytes of one block at most (the upload's strip buffer).
inline constexpr std::size_t kBakedBlockBytes = std::size_t{1} << 20;

// Change detection for the PNG a baked file came from (not a secure hash).
uint64_t HashBytes(std::string_view bytes);

class BakedTexture {
 public:
  struct Block {
    uint32_t level = 0, firstRow = 0, rows = 0, size = 0;
    std::size_t offset = 0;  // into the file
  };

  // Checks a baked file; throws std::runtime_error "baked texture 'NAME': why".
  static std::shared_ptr<const BakedTexture> Parse(std::string bytes, const std::string& name);
  // Bakes decoded (straight, top-down) pixels; `png` is the file they came from.
  static std::string Bake(const DecodedImage& img, std::string_view png);

  int width() const { return width_; }
  int height() const { return height_; }
  int levels() const { return levels_; }
  int levelWidth(int level) const { return MipSide(width_, level); }
  int levelHeight(int level) const { return MipSide(height_, level); }
  // True when this was baked from exactly these PNG bytes.
  bool Matches(std::string_view png) const;
  const std::vector<Block>& blocks() const { return blocks_; }
  std::size_t blockBytes(const Block& b) const {
    return static_cast<std::size_t>(b.rows) * static_cast<std::size_t>(levelWidth(static_cast<int>(b.level))) * 4;
  }
  // Decompresses a block into `dst` (blockBytes(b) bytes); false when damaged.
  bool Decode(const Block& b, uint8_t* dst) const;
  const std::string& name() const { return name_; }

 private:
  std::string bytes_, name_;
  uint64_t pngSize_ = 0, pngHash_ = 0;
  int width_ = 0, height_ = 0, levels_ = 0;
  std::vector<Block> blocks_;
};

// Where the baked files of the assets folder `assetsRoot` live; an empty
// `bakedRoot` turns baked textures off (the default).
void SetBakedTextureFolder(const std::string& assetsRoot, const std::string& bakedRoot);
// The baked file for a PNG's resolved path, or empty when there is none to
// look for (no folder set, or the PNG is outside that assets root).
std::string BakedTexturePathFor(const std::string& pngPath);
// Whether this build can read baked files at all (the web build cannot).
bool BakedTexturesSupported();

}  // namespace eng
