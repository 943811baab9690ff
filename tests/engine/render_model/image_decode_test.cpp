// Image files are untrusted: only PNG and JPEG, checked header first, within limits.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <string>

#include "engine/render/ImageDecode.hpp"
#include "engine/render/Texture.hpp"
#include "engine/storage/Crc32.hpp"

using namespace eng;

namespace {

// Most significant byte first, the order PNG uses for its numbers: 1 becomes 00 00 00 01.
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// The length counts the body alone, while the checksum covers type and body. Both have to be right
// here, so that a crafted image is refused for its claimed size and not as a damaged chunk.
std::string Chunk(const std::string& type, const std::string& body) {
  return Be32(static_cast<uint32_t>(body.size())) + type + body + Be32(Crc32(type + body));
}
const std::string kSig = "\x89PNG\r\n\x1a\n";
// A PNG whose header claims w x h RGBA pixels, with a tiny (wrong) image body.
std::string ClaimingPng(uint32_t w, uint32_t h) {
  // The length 5 is given explicitly because the literal holds zero bytes, at which a plain C
  // string would end.
  std::string ihdr = Be32(w) + Be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
  return kSig + Chunk("IHDR", ihdr) + Chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
         Chunk("IEND", "");
}
std::string RealPng(int w, int h) {
  std::vector<unsigned char> px(static_cast<size_t>(w * h * 4), 200);
  std::string out;
  stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), static_cast<size_t>(size)); },
                         &out, w, h, 4, px.data(), w * 4);
  return out;
}

// Colour pixels are 200, 125, 50 for r, g, b (200 - 75 x 0, 1, 2) and grey ones are 90. JPEG is
// lossy, so tests compare these with a tolerance.
std::string RealJpeg(int w, int h, int comp) {
  std::vector<unsigned char> px(static_cast<size_t>(w * h * comp));
  for (size_t i = 0; i < px.size(); ++i) px[i] = comp == 1 ? 90 : static_cast<unsigned char>(200 - 75 * (i % 3));
  std::string out;
  stbi_write_jpg_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), static_cast<size_t>(size)); },
                         &out, w, h, comp, px.data(), 95);
  return out;
}
// A JPEG whose frame header claims w x h.
std::string ClaimingJpeg(uint16_t w, uint16_t h) {
  // Starts from a real 8 x 8 file and overwrites the size in its frame header. After the two
  // marker bytes come a 2-byte length and a 1-byte precision, so the height sits at offset 5 and
  // the width at 7, high byte first: 40000 is 9C 40.
  std::string j = RealJpeg(8, 8, 3);
  size_t sof = j.find("\xFF\xC0");
  j[sof + 5] = static_cast<char>(h >> 8), j[sof + 6] = static_cast<char>(h);
  j[sof + 7] = static_cast<char>(w >> 8), j[sof + 8] = static_cast<char>(w);
  return j;
}

// A refusal has to throw with the reason in the message, name the file at the start, and leave the
// count of image bytes where it was, so a failed decode holds on to nothing.
void ExpectRefused(const std::string& bytes, const std::string& why) {
  const std::size_t before = ImageBytesInUse();
  try {
    (void)DecodeImage(bytes, "x.png");
    ADD_FAILURE() << "accepted; expected: " << why;
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    // rfind with position 0 looks only at the start, so this checks for a prefix.
    EXPECT_EQ(std::string(e.what()).rfind("cannot read image 'x.png': ", 0), 0u) << e.what();
  }
  EXPECT_EQ(ImageBytesInUse(), before);
}

}  // namespace

TEST(ImageDecode, OnlyPngsAndJpegsWithinTheLimitsAreDecoded) {
  DecodedImage ok = DecodeImage(RealPng(3, 2), "ok.png");
  EXPECT_EQ(ok.width, 3);
  EXPECT_EQ(ok.height, 2);
  // 3 x 2 pixels of four bytes; the image's share of the budget has to be the same 24.
  EXPECT_EQ(ok.rgba.size(), 24u);
  EXPECT_EQ(ok.share.bytes(), 24u);

  // 351 bytes used to ask for 5 GB; now the header is read first.
  ExpectRefused(ClaimingPng(40000, 40000), "larger than 8192 x 8192");
  // The limit holds for each side, not for the pixel count: 8193 x 1 is a tiny image and is still
  // refused.
  ExpectRefused(ClaimingPng(8193, 1), "larger than 8192 x 8192");
  ExpectRefused(ClaimingPng(0, 0), "side of 0");
  // Other formats the old decoder took, some without any magic bytes.
  ExpectRefused("BM" + std::string(60, '\0'), "not a PNG or JPEG file");
  ExpectRefused("GIF89a" + std::string(60, '\0'), "not a PNG or JPEG file");
  ExpectRefused("P6\n4 4\n255\n" + std::string(48, '\0'), "not a PNG or JPEG file");
  ExpectRefused(std::string(18, '\0') + std::string(60, '\1'), "not a PNG or JPEG file");  // headerless TGA
  ExpectRefused(kSig, "");
  std::string damaged = RealPng(3, 2);
  damaged[20] ^= 0x40;  // inside the header chunk: its checksum no longer matches
  ExpectRefused(damaged, "");

  // JPEG: colour and grey, through the same header-first caps.
  DecodedImage jpg = DecodeImage(RealJpeg(5, 3, 3), "ok.jpg");
  ASSERT_EQ(jpg.width, 5);
  ASSERT_EQ(jpg.height, 3);
  // The file has three channels, but the result always gets four bytes per pixel: 5 x 3 x 4 = 60,
  // with alpha filled in as 255.
  ASSERT_EQ(jpg.rgba.size(), 60u);
  EXPECT_EQ(jpg.share.bytes(), 60u);
  EXPECT_NEAR(jpg.rgba[0], 200, 6);
  EXPECT_NEAR(jpg.rgba[1], 125, 6);
  EXPECT_NEAR(jpg.rgba[2], 50, 6);
  EXPECT_EQ(jpg.rgba[3], 255);
  DecodedImage grey = DecodeImage(RealJpeg(4, 4, 1), "grey.jpg");
  // The single grey channel is copied into red, green and blue.
  EXPECT_EQ(grey.rgba[0], grey.rgba[2]);
  EXPECT_NEAR(grey.rgba[0], 90, 4);
  int w = 0, h = 0;
  // Reading the size applies no limit and reports what the header claims; the limit belongs to
  // DecodeImage.
  ASSERT_TRUE(ReadImageSize(ClaimingJpeg(40000, 20000), &w, &h));
  EXPECT_EQ(w, 40000);
  ExpectRefused(ClaimingJpeg(40000, 20000), "40000 x 20000 pixels is more than the limit of 8192 x 8192");
  ExpectRefused(ClaimingJpeg(8193, 1), "more than the limit");
  ExpectRefused("\xFF\xD8\xFF\xE0" + std::string(60, '\0'), "");
  ExpectRefused(RealJpeg(8, 8, 3).substr(0, 40), "");
}

TEST(ImageDecode, DecodedImagesShareOneBudget) {
  const std::size_t base = ImageBytesInUse();
  ImageBudgetShare big;
  // Takes all but 10 bytes of the budget, allowing for whatever is already in use. A 3 x 2 image
  // needs 24 bytes and no longer fits, while a 1 x 2 one needs 8 and leaves 2.
  ASSERT_TRUE(big.TryTake(kImageBudgetBytes - base - 10));
  ExpectRefused(RealPng(3, 2), "past the budget");
  ExpectRefused(RealJpeg(3, 2, 3), "past the budget");
  {
    auto t = Texture::FromPng(RealPng(1, 2), "small.png");  // 8 bytes still fit
    EXPECT_EQ(ImageBytesInUse(), kImageBudgetBytes - 2);
  }
  // The texture went out of scope and gave its 8 bytes back.
  EXPECT_EQ(ImageBytesInUse(), kImageBudgetBytes - 10);
  // Assigning an empty share has to release what the old one held.
  big = ImageBudgetShare();
  EXPECT_EQ(ImageBytesInUse(), base);
}
