// The asset paths a parsed scene names (SceneFile.hpp), for the preload.
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/SceneFile.hpp"

namespace eng {

namespace {

// Walks every nested value but not the object keys, and judges a string by its spelling alone,
// whichever field holds it. The tests are case-sensitive: "templates/coin.json" is a template,
// while "data/coin.json" and "Wall.PNG" are ignored. The sets give the sorted lists without
// repeats that the caller copies out.
void CollectStrings(const Json& v, std::set<std::string>& textures, std::set<std::string>& templates,
                    std::set<std::string>& models) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.ends_with(".png") || s.ends_with(".jpg") || s.ends_with(".jpeg"))
      textures.insert(s);
    else if (s.ends_with(".gltf") || s.ends_with(".glb"))
      models.insert(s);
    else if (s.starts_with("templates/") && s.ends_with(".json"))
      templates.insert(s);
  } else if (v.is_structured()) {
    for (const Json& e : v) CollectStrings(e, textures, templates, models);
  }
}

}  // namespace

SceneAssetRefs CollectSceneAssets(const Json& doc) {
  std::set<std::string> textures, templates, models;
  CollectStrings(doc, textures, templates, models);
  return {{textures.begin(), textures.end()}, {templates.begin(), templates.end()}, {models.begin(), models.end()}};
}

}  // namespace eng
