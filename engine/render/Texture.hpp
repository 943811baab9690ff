#pragma once
// A texture: RGBA8 pixels kept in memory, in file order (row 0 is the top
// row of the image). Sprite rectangles count from the bottom-left corner.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.hpp"
#include "engine/math/Color.hpp"
#include "engine/reflect/EnumNames.hpp"
#include "engine/render/BakedTexture.hpp"
#include "engine/render/ImageDecode.hpp"

namespace eng {

// Why a texture file's baked form was passed over: damaged (an error) or
// made from another version of the PNG (a warning). Empty text: nothing to say.
struct TextureFileNote {
  bool damaged = false;
  std::string text;
};

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2 };

class Texture : public Asset {
  CG_OBJECT(Texture)
 public:
  Texture() = default;
  // A w x h texture filled with `fill`.
  Texture(int w, int h, Color fill = Color::clear());

  int width() const { return width_; }
  int height() const { return height_; }
  // 4 bytes per pixel, row 0 at the top of the image. A texture read from a
  // file may have given its pixels up once uploaded (ReleasePixels); they are
  // decoded from the file again here when asked for.
  const std::vector<uint8_t>& pixels() const;
  std::vector<uint8_t>& mutablePixels();
  // Frees the decoded pixels of an unmodified texture read from a file (the
  // GPU copy is what draws); no effect on other textures. True if released.
  bool ReleasePixels();
  // ReleasePixels for an uploader: hands the decoded pixels over instead of
  // freeing them, so they can be reworked in place rather than copied (the
  // largest images are tens of megabytes). Empty when nothing is released.
  DecodedImage TakeReleasedPixels();
  bool pixelsReleased() const { return released_; }
  Color GetPixel(int x, int y) const;  // (0, 0) is the top-left pixel; clamped
  void SetPixel(int x, int y, Color c);
  // Replaces size and pixels; `rgba` must hold w*h*4 bytes.
  void SetPixels(int w, int h, std::vector<uint8_t> rgba);
  // Hot reload: size, pixels and file of `other` (the same file read again);
  // uploaded copies are refreshed, sampling settings and the id stay.
  void TakeContentOf(Texture&& other);
  // Call after changing pixels so that uploaded copies are refreshed.
  void Apply() { ++revision_; }
  uint32_t revision() const { return revision_; }

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapModeU = TextureWrapMode::Clamp, wrapModeV = TextureWrapMode::Clamp;
  // Colour data (base colour, emission): sampled as linear values by lit 3D
  // shaders. False for data maps (normals, roughness, occlusion) and for 2D.
  bool sRGB = false;

  // Decodes a PNG file (through DecodeImage, which checks it first); throws
  // with the reason. `name` names the file in messages; `sourceFile`, when
  // given, is the file to decode again after ReleasePixels.
  static std::unique_ptr<Texture> FromPng(std::string_view bytes, const std::string& name,
                                          const std::string& sourceFile = {});
  // Decodes an image file held in memory (a model's image, PNG or JPEG); the
  // file's bytes are kept to decode again after ReleasePixels.
  static std::unique_ptr<Texture> FromEncoded(std::shared_ptr<const std::vector<uint8_t>> bytes, const std::string& name);
  // A texture file: its baked form when one matches these PNG bytes (then no
  // pixels are decoded until someone asks for them), else the PNG. A baked
  // file that is damaged or out of date is reported (to `note` when given,
  // else the log) and the PNG is decoded instead.
  static std::unique_ptr<Texture> FromFile(std::string_view png, const std::string& name,
                                           const std::string& fullPath, TextureFileNote* note = nullptr);
  static std::unique_ptr<Texture> LoadFromFile(const std::string& fullPath, TextureFileNote* note = nullptr);

  // The baked form this texture was read from, until the uploader has used
  // it (DropBaked) or the pixels are changed in code.
  const std::shared_ptr<const BakedTexture>& baked() const { return baked_; }
  void DropBaked() { baked_.reset(); }

 private:
  int width_ = 0, height_ = 0;
  uint32_t revision_ = 0;
  uint32_t fileRevision_ = 0;  // the revision at which the pixels were the file's
  // Mutable: released pixels come back from the file on first use.
  mutable std::vector<uint8_t> pixels_;
  mutable ImageBudgetShare share_;  // decoded pixels count against the image budget
  std::string sourceFile_;          // the PNG read, for decoding it again
  std::shared_ptr<const std::vector<uint8_t>> encoded_;  // or the image file itself, in memory
  std::shared_ptr<const BakedTexture> baked_;
  mutable bool released_ = false;
};

}  // namespace eng

CG_ENUM_NAMES(eng::FilterMode, {"Point", eng::FilterMode::Point}, {"Bilinear", eng::FilterMode::Bilinear},
              {"Trilinear", eng::FilterMode::Trilinear});
CG_ENUM_NAMES(eng::TextureWrapMode, {"Repeat", eng::TextureWrapMode::Repeat}, {"Clamp", eng::TextureWrapMode::Clamp},
              {"Mirror", eng::TextureWrapMode::Mirror});
