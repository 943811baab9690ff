#include "engine/ui/Font.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

namespace eng {

CG_DEFINE_TYPE(Font, Asset, "Font") {}

std::unique_ptr<Font> Font::FromFile(const std::string& fullPath) {
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open font file '" + fullPath + "'");
  auto f = std::make_unique<Font>();
  f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
  Font* f = e->assets().Load<Font>(kDefaultPath);
  if (!f) failedFor = e;
  return f;
}

namespace {
[[maybe_unused]] const bool registered = [] {
  AssetDatabase::RegisterLoader(Font::StaticType(), [](AssetDatabase& db, const std::string& path) {
    std::string full = !path.empty() && path[0] == '/' ? path : db.fullPath(path);
    return std::unique_ptr<Object>(Font::FromFile(full).release());
  });
  return true;
}();
}  // namespace

}  // namespace eng
