#include "engine/ui/Font.hpp"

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
  f->data_.assign(bytes.begin(), bytes.end());
  // A TrueType file starts with 0x00010000 or 'true'; OpenType CFF with 'OTTO'.
  const auto& d = f->data_;
  bool ok = d.size() > 12 && ((d[0] == 0 && d[1] == 1 && d[2] == 0 && d[3] == 0) ||
                              (d[0] == 't' && d[1] == 'r' && d[2] == 'u' && d[3] == 'e'));
  if (!ok) throw std::runtime_error("'" + fullPath + "' is not a TrueType font");
  f->file_ = fullPath;
  f->setName(fullPath.substr(fullPath.find_last_of('/') + 1));
  return f;
}

Font* Font::Default() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  // A missing font is reported once per engine, not at every frame that draws text.
  static const Engine* failedFor = nullptr;
  if (failedFor == e) return nullptr;
  AssetDatabase& db = e->assets();
  if (Object* o = db.Find(kDefaultPath, StaticType())) return static_cast<Font*>(o);
  // A system file the program names, so it is read directly rather than as an
  // asset path (those stay inside the assets folder).
  try {
    return db.Add(FromFile(kDefaultPath), kDefaultPath);
  } catch (const std::exception& ex) {
    Log::Error(std::string("Default font: ") + ex.what());
    failedFor = e;
    return nullptr;
  }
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
