#pragma once
// A font asset: the file's bytes (TrueType or OpenType, opened by FreeType
// when loaded); glyph atlases are baked per size by the renderer. Load by path
// ("fonts/x.ttf" under the assets root); Font::Default() is DejaVu Sans, shipped
// in the assets folder so every build (the browser's too) finds the same file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.hpp"

namespace eng {

class Font : public Asset {
  CG_OBJECT(Font)
 public:
  // An asset path, under the assets root.
  static constexpr const char* kDefaultPath = "fonts/DejaVuSans.ttf";

  static constexpr std::size_t kMaxFontBytes = std::size_t{64} << 20;
  // Reads a .ttf file; throws std::runtime_error naming the file on failure.
  static std::unique_ptr<Font> FromFile(const std::string& fullPath);
  // The same from the file's bytes; `fullPath` names it in messages. Bytes
  // that are not a readable font give a damaged font (one error logged).
  static std::unique_ptr<Font> FromBytes(std::string_view bytes, const std::string& fullPath);
  // Damaged fonts hold no data; text set in one is drawn with Default().
  bool damaged() const { return damaged_; }
  // The default font, loaded once per asset database; null with an error logged when missing.
  static Font* Default();

  const std::vector<uint8_t>& data() const { return data_; }
  const std::string& fileName() const { return file_; }

 private:
  std::vector<uint8_t> data_;
  std::string file_;
  bool damaged_ = false;
};

// Empty when FreeType opens `bytes` as a scalable font; otherwise why not.
std::string CheckFontBytes(std::string_view bytes);

}  // namespace eng
