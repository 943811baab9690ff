// Feeds arbitrary text to the save files' JSON overwrite. Beyond "no crash,
// no sanitizer report": a rejected text must leave the object exactly as it
// was, and an accepted one must give an object whose JSON reads back into a
// fresh object as the same JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/SerializedDictionary.hpp"
#include "engine/assets/Asset.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Vector.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/storage/JsonSerializer.hpp"

namespace {

enum class Kind : int32_t { A, B, C };

struct Entry {
  CG_RECORD(Entry)
 public:
  std::string name;
  std::vector<float> weights;
};
CG_DEFINE_TYPE(Entry, void, "FuzzEntry") {
  b.field("name", &Entry::name);
  b.field("weights", &Entry::weights);
}

class KindTable : public SerializedDictionary<Kind, Entry> {
  CG_RECORD(KindTable)
};
CG_DEFINE_TYPE(KindTable, void, "FuzzKindTable") { ReflectLists(b); }

class Target : public eng::SettingsAsset {
  CG_OBJECT(Target)
 public:
  int32_t level = 7;
  uint8_t small = 3;
  int64_t big = -5;
  float speed = 1.5f;
  double precise = 0.25;
  bool flag = true;
  Kind kind = Kind::B;
  std::string title = "title";
  std::vector<int32_t> list{1, 2};
  std::vector<bool> bits{true};
  std::vector<Entry> entries{Entry{"e", {0.5f}}};
  eng::Vector3 position{1, 2, 3};
  eng::Color tint{0.1f, 0.2f, 0.3f, 1};
  KindTable table;
  eng::Ref<eng::SceneObject> other;
  eng::Ref<eng::SettingsAsset> asset;
};
CG_DEFINE_TYPE(Target, eng::SettingsAsset, "FuzzTarget") {
  b.field("level", &Target::level);
  b.field("small", &Target::small);
  b.field("big", &Target::big);
  b.field("speed", &Target::speed);
  b.field("precise", &Target::precise);
  b.field("flag", &Target::flag);
  b.field("kind", &Target::kind);
  b.field("title", &Target::title);
  b.field("list", &Target::list);
  b.field("bits", &Target::bits);
  b.field("entries", &Target::entries);
  b.field("position", &Target::position);
  b.field("tint", &Target::tint);
  b.field("table", &Target::table);
  b.field("other", &Target::other);
  b.field("asset", &Target::asset);
}

std::string Json(const Target& t) {
  auto j = eng::JsonSerializer::ToJson(t);
  if (!j) std::abort();  // every string the reader accepts is valid UTF-8
  return j.value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Target t;
  t.table.Set(Kind::C, Entry{"c", {}});
  const std::string before = Json(t);
  if (!eng::JsonSerializer::FromJsonOverwrite(text, t)) {
    if (Json(t) != before) std::abort();
    return 0;
  }
  const std::string after = Json(t);
  Target fresh;
  if (!eng::JsonSerializer::FromJsonOverwrite(after, fresh)) std::abort();
  if (Json(fresh) != after) std::abort();
  return 0;
}
