/*
 * Packs the prepared mip chain of a PNG into one string of LZ4 blocks and reads such a string
 * back. Bake writes header, block table and block data; Parse checks them in that order and keeps
 * the whole string, from which Decode unpacks one block at a time. Matches ties the result to its
 * PNG by size and hash. SetBakedTextureFolder and BakedTexturePathFor share two folder strings
 * under a mutex, and until the folders are set the path comes back empty.
 */
#include "engine/render/BakedTexture.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "engine/render/ImageDecode.hpp"

#if CG_HAVE_LZ4
#include <lz4.h>
#endif

namespace eng {

namespace {

constexpr char kMagic[4] = {'G', 'T', 'E', 'X'};
constexpr uint32_t kVersion = 1;
// Magic and version take 4 bytes each, then two u64 and four u32 follow: 8 + 16 + 16 = 40. A table
// entry is four u32, hence 16. What Bake puts must add up to these sizes.
constexpr std::size_t kHeaderBytes = 40, kBlockEntryBytes = 16;

// Builds the value from the highest byte down, so the host's byte order does not matter: bytes 01
// 02 00 00 give 513. The unsigned cast keeps bytes of 0x80 and up from sign-extending. The caller
// makes sure that at + 4 lies within the string.
uint32_t Get32(const std::string& s, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}
uint64_t Get64(const std::string& s, std::size_t at) { return Get32(s, at) | (uint64_t{Get32(s, at + 4)} << 32); }
// Writing is for Bake, which the web build lacks.
[[maybe_unused]] void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
[[maybe_unused]] void Put64(std::string& s, uint64_t v) { Put32(s, static_cast<uint32_t>(v)), Put32(s, static_cast<uint32_t>(v >> 32)); }

std::mutex folderMutex;
std::string assetsRootDir, bakedRootDir;

}  // namespace

uint64_t HashBytes(std::string_view bytes) {
  // 64-bit multiply-xorshift over 8-byte words, then the tail and the length.
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  uint64_t h = 0x243F6A8885A308D3ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    // Copied rather than read through a cast pointer, since the view may start at any alignment.
    std::memcpy(&w, bytes.data() + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * kMul;
  h ^= h >> 32;
  return h * kMul ^ (h >> 29);
}

bool BakedTexturesSupported() { return CG_HAVE_LZ4 != 0; }

std::shared_ptr<const BakedTexture> BakedTexture::Parse(std::string bytes, const std::string& name) {
  auto fail = [&](const std::string& why) { return std::runtime_error("baked texture '" + name + "': " + why); };
  if (!BakedTexturesSupported()) throw fail("this build cannot read baked textures");
  // The size test comes first: the reads of the header below have no bounds check of their own.
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 4) != 0) throw fail("not a baked texture file");
  if (Get32(bytes, 4) != kVersion) throw fail("version " + std::to_string(Get32(bytes, 4)) + " (this build reads 1)");
  auto t = std::make_shared<BakedTexture>();
  t->name_ = name;
  t->pngSize_ = Get64(bytes, 8);
  t->pngHash_ = Get64(bytes, 16);
  const uint32_t w = Get32(bytes, 24), h = Get32(bytes, 28), levels = Get32(bytes, 32), count = Get32(bytes, 36);
  if (w == 0 || h == 0 || w > static_cast<uint32_t>(kMaxImageSide) || h > static_cast<uint32_t>(kMaxImageSide))
    throw fail(std::to_string(w) + " x " + std::to_string(h) + " pixels is outside 1 x 1 to " +
               std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide));
  t->width_ = static_cast<int>(w);
  t->height_ = static_cast<int>(h);
  t->levels_ = MipLevelCount(t->width_, t->height_);
  if (levels != static_cast<uint32_t>(t->levels_))
    throw fail(std::to_string(levels) + " mip levels where a " + std::to_string(w) + " x " + std::to_string(h) +
               " texture has " + std::to_string(t->levels_));
  // Every block is at least one row of its level: no more blocks than rows.
  if (count < levels || count > 2 * h + levels || count > (bytes.size() - kHeaderBytes) / kBlockEntryBytes)
    throw fail(std::to_string(count) + " blocks does not fit the texture or the file (" +
               std::to_string(bytes.size()) + " bytes)");
  // The table stores sizes only; each block's offset is the running sum of the sizes before it.
  std::size_t offset = kHeaderBytes + std::size_t{count} * kBlockEntryBytes;
  t->blocks_.reserve(count);
  uint32_t level = 0, row = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderBytes + std::size_t{i} * kBlockEntryBytes;
    Block b{Get32(bytes, at), Get32(bytes, at + 4), Get32(bytes, at + 8), Get32(bytes, at + 12), offset};
    // The next level may begin only once the current one is full. With 4 rows in level 0, a block
    // for level 1 is accepted after row 4 is reached, not after row 3.
    if (b.level == level + 1 && row == static_cast<uint32_t>(t->levelHeight(static_cast<int>(level)))) ++level, row = 0;
    const std::string where = "block " + std::to_string(i) + " (level " + std::to_string(b.level) + ", rows " +
                              std::to_string(b.firstRow) + "+" + std::to_string(b.rows) + ")";
    // Rows are compared with what is left of the level, because row + b.rows could wrap in 32
    // bits; row never passes the level's height, so the subtraction cannot.
    if (b.level != level || b.firstRow != row || b.rows == 0 ||
        b.rows > static_cast<uint32_t>(t->levelHeight(static_cast<int>(level))) - row)
      throw fail(where + " is out of place: level " + std::to_string(level) + " continues at row " +
                 std::to_string(row));
    if (t->blockBytes(b) > kBakedBlockBytes)
      throw fail(where + " holds more than " + std::to_string(kBakedBlockBytes) + " bytes");
    if (b.size == 0 || b.size > bytes.size() - offset)
      throw fail(where + " is " + std::to_string(b.size) + " bytes, past the end of the file");
    row += b.rows;
    offset += b.size;
    t->blocks_.push_back(b);
  }
  if (level + 1 != levels || row != static_cast<uint32_t>(t->levelHeight(static_cast<int>(level))))
    throw fail("the blocks end at level " + std::to_string(level) + " row " + std::to_string(row) +
               ", short of the whole mip chain");
  if (offset != bytes.size()) throw fail(std::to_string(bytes.size() - offset) + " bytes after the last block");
  // Moved last, as the checks and messages above still read the string. The block offsets stay
  // valid in bytes_.
  t->bytes_ = std::move(bytes);
  return t;
}

// Comparing sizes first spares the hash for a PNG of another length.
bool BakedTexture::Matches(std::string_view png) const { return png.size() == pngSize_ && HashBytes(png) == pngHash_; }

bool BakedTexture::Decode(const Block& b, uint8_t* dst) const {
#if CG_HAVE_LZ4
  const std::size_t raw = blockBytes(b);
  if (raw > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) return false;
  // LZ4 gets the room in dst and returns the bytes written, or a negative number for malformed
  // input, so one comparison refuses short and damaged blocks alike. On false, dst may be partly
  // overwritten.
  return LZ4_decompress_safe(bytes_.data() + b.offset, reinterpret_cast<char*>(dst), static_cast<int>(b.size),
                             static_cast<int>(raw)) == static_cast<int>(raw);
#else
  (void)b, (void)dst;
  return false;
#endif
}

std::string BakedTexture::Bake(const DecodedImage& img, std::string_view png) {
#if CG_HAVE_LZ4
  const int w = img.width, h = img.height;
  if (w <= 0 || h <= 0 || img.rgba.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
    throw std::invalid_argument("BakedTexture::Bake: no pixels");
  const int levels = MipLevelCount(w, h);
  std::vector<uint8_t> cur(img.rgba.size()), next;
  // Preparation comes before the first halving, so every smaller level is made from prepared
  // pixels.
  PrepareRows(img.rgba.data(), w, h, cur.data());
  std::string table, data;
  uint32_t count = 0;
  std::vector<char> packed;
  for (int level = 0, lw = w, lh = h; level < levels; ++level) {
    const std::size_t row = static_cast<std::size_t>(lw) * 4;
    // A level 1024 pixels wide has 4096 bytes a row, so 1048576 / 4096 = 256 rows a block; 600
    // rows then split into 256, 256 and 88.
    const int rowsPer = static_cast<int>(std::max<std::size_t>(1, kBakedBlockBytes / row));
    for (int y = 0; y < lh; y += rowsPer) {
      const int rows = std::min(rowsPer, lh - y);
      const int raw = static_cast<int>(row * static_cast<std::size_t>(rows));
      packed.resize(static_cast<std::size_t>(LZ4_compressBound(raw)));
      const int n = LZ4_compress_default(reinterpret_cast<const char*>(cur.data() + row * static_cast<std::size_t>(y)),
                                         packed.data(), raw, static_cast<int>(packed.size()));
      if (n <= 0) throw std::runtime_error("BakedTexture::Bake: LZ4 compression failed");
      Put32(table, static_cast<uint32_t>(level)), Put32(table, static_cast<uint32_t>(y));
      Put32(table, static_cast<uint32_t>(rows)), Put32(table, static_cast<uint32_t>(n));
      data.append(packed.data(), static_cast<std::size_t>(n));
      ++count;
    }
    if (level + 1 < levels) {
      next.resize(static_cast<std::size_t>(MipSide(lw, 1)) * static_cast<std::size_t>(MipSide(lh, 1)) * 4);
      HalveLevel(cur.data(), lw, lh, next.data());
      // The two buffers trade places, and lw and lh shrink only after HalveLevel has used the old
      // sizes.
      cur.swap(next);
      lw = MipSide(lw, 1), lh = MipSide(lh, 1);
    }
  }
  std::string out(kMagic, 4);
  Put32(out, kVersion);
  Put64(out, png.size());
  Put64(out, HashBytes(png));
  Put32(out, static_cast<uint32_t>(w)), Put32(out, static_cast<uint32_t>(h));
  Put32(out, static_cast<uint32_t>(levels)), Put32(out, count);
  return out + table + data;
#else
  (void)img, (void)png;
  throw std::runtime_error("BakedTexture::Bake: this build cannot write baked textures");
#endif
}

void SetBakedTextureFolder(const std::string& assetsRoot, const std::string& bakedRoot) {
  std::error_code ec;
  // Resolved because BakedTexturePathFor compares paths as text. If resolving fails the root is
  // empty, which turns the lookup off.
  std::string root = assetsRoot.empty() ? std::string() : std::filesystem::weakly_canonical(assetsRoot, ec).string();
  std::lock_guard lock(folderMutex);
  assetsRootDir = bakedRoot.empty() ? std::string() : root;
  bakedRootDir = bakedRoot;
}

std::string BakedTexturePathFor(const std::string& pngPath) {
  std::lock_guard lock(folderMutex);
  // With root /a/assets and baked folder /b, /a/assets/ui/x.png gives /b/ui/x.png.gputex.
  // /a/assets2/x.png shares the prefix but has no slash after it and is refused. The length test
  // keeps that index in range.
  if (bakedRootDir.empty() || assetsRootDir.empty() || pngPath.size() <= assetsRootDir.size() + 1 ||
      pngPath.compare(0, assetsRootDir.size(), assetsRootDir) != 0 || pngPath[assetsRootDir.size()] != '/')
    return {};
  return bakedRootDir + pngPath.substr(assetsRootDir.size()) + std::string(kBakedTextureSuffix);
}

}  // namespace eng
