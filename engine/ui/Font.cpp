#include "engine/ui/Font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/FileRead.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

namespace eng {

CG_DEFINE_TYPE(Font, Asset, "Font") {}

std::unique_ptr<Font> Font::FromFile(const std::string& fullPath) {
  FileReadFailure why;
  auto bytes = ReadRegularFile(fullPath, kMaxFontBytes, &why);
  if (!bytes) throw std::runtime_error(why.text);
  return FromBytes(*bytes, fullPath);
}

std::unique_ptr<Font> Font::FromBytes(std::string_view bytes, const std::string& fullPath) {
  auto f = std::make_unique<Font>();
  f->file_ = fullPath;
  f->setName(fullPath.substr(fullPath.find_last_of('/') + 1));
  // Opened by FreeType, which checks the tables it reads; a font it cannot
  // open is kept as a damaged font (one error here), drawn with the default.
  std::string why = CheckFontBytes(bytes);
  if (!why.empty()) {
    f->damaged_ = true;
    Log::Error("Font '" + fullPath + "' is damaged (" + why + "); text in it is drawn with the default font");
    return f;
  }
  f->data_.assign(bytes.begin(), bytes.end());
  return f;
}

std::string CheckFontBytes(std::string_view bytes) {
  if (bytes.size() < 12) return "too short to be a font";
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return "the font library did not start";
  FT_Face face = nullptr;
  std::string why;
  if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()), 0,
                         &face) != 0)
    why = "not a font file the font library can read";
  else if (!FT_IS_SCALABLE(face))
    why = "not an outline font";
  else if (face->num_glyphs <= 0)
    why = "it has no glyphs";
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return why;
}

Font* Font::Default() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  AssetDatabase& db = e->assets();
  // A missing or damaged font is reported once per database, not at every
  // frame that draws text: a damaged stand-in keeps its place.
  if (Object* o = db.Find(kDefaultPath, StaticType()))
    return static_cast<Font*>(o)->damaged() ? nullptr : static_cast<Font*>(o);
  Font* f = db.Load<Font>(kDefaultPath);  // a missing file is logged by the database
  if (!f) {
    auto missing = std::make_unique<Font>();
    missing->damaged_ = true;
    missing->file_ = db.fullPath(kDefaultPath);
    f = db.Add(std::move(missing), kDefaultPath);
  }
  return f->damaged() ? nullptr : f;
}

namespace {
[[maybe_unused]] const bool registered = [] {
  AssetDatabase::RegisterLoader(Font::StaticType(), [](AssetDatabase& db, const std::string& path) {
    return std::unique_ptr<Object>(Font::FromBytes(db.readText(path), db.fullPath(path)).release());
  });
  return true;
}();
}  // namespace

}  // namespace eng
