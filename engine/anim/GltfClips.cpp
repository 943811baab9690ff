// A model's animations as clip assets "<model>#clip<i>" (named after the
// animation, else "clip<i>") on the objects of its template, and an
// Animation component on the model's top object that plays the first.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/anim/Animation.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/GltfModel.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

namespace {

// The path from `top` down to `o`, as Transform::Find reads it.
std::string PathBelow(const SceneObject& top, const SceneObject& o) {
  std::string path;
  for (const Transform* t = &o.transform(); t && t != &top.transform(); t = t->parent())
    path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
  return path;
}

const char* Property(const std::string& gltfPath) {
  if (gltfPath == "translation") return "position";
  if (gltfPath == "rotation") return "quaternion";
  if (gltfPath == "scale") return "scale";
  return "weights";
}

const char* Interpolation(const std::string& gltf) {
  return gltf == "STEP" ? "step" : gltf == "CUBICSPLINE" ? "cubic" : "linear";
}

void AddClips(AssetDatabase& db, const std::string& path, const GltfModelData& data,
              const std::vector<SceneObject*>& nodeObjects, SceneObject& top) {
  if (data.animations.empty()) return;
  std::vector<Ref<AnimationClip>> clips;
  for (size_t i = 0; i < data.animations.size(); ++i) {
    const auto& ad = data.animations[i];
    auto clip = std::make_unique<AnimationClip>();
    clip->setName(ad.name.empty() ? "clip" + std::to_string(i) : ad.name);
    clip->data.length = 0;
    clip->data.loop = true;
    for (const auto& ch : ad.channels) {
      const SceneObject* o = nodeObjects[static_cast<size_t>(ch.node)];
      if (!o) continue;  // a node no scene root reaches has no object
      AnimationTrack tr;
      tr.path = PathBelow(top, *o);
      tr.property = Property(ch.path);
      tr.interpolation = Interpolation(ch.interpolation);
      tr.times = ch.times;
      tr.values = ch.values;
      clip->data.length = std::max(clip->data.length, ch.times.back());
      clip->data.tracks.push_back(std::move(tr));
    }
    clips.push_back(db.Add(std::move(clip), path + "#clip" + std::to_string(i)));
  }
  auto* anim = top.AddComponent<Animation>();
  anim->clips = clips;
  anim->clip = clips.front();
}

[[maybe_unused]] const bool kHook = [] {
  AddGltfTemplateHook(&AddClips);
  return true;
}();

}  // namespace

}  // namespace eng
