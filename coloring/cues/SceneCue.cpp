/*
 * Polls one flag per frame and turns it into an animator bool and one-shot feedback. Value
 * combines the flag over the sources, OnFirstFrame keeps the result as a silent baseline, and
 * Apply compares each later value with last_ to find the moment it rises.
 */
#include "coloring/cues/SceneCue.hpp"

#include "core/haptics/HapticManager.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

CG_DEFINE_TYPE(SceneCue, eng::Behaviour, "SceneCue") {
  b.field("sources", &SceneCue::sources);
  b.field("watch", &SceneCue::watch);
  b.field("invert", &SceneCue::invert);
  b.field("animator", &SceneCue::animator);
  b.field("parameter", &SceneCue::parameter);
  b.field("sound", &SceneCue::sound);
  b.field("haptic", &SceneCue::haptic);
}

namespace {
bool Flag(const eng::SceneObject& o, const std::string& watch) {
  bool v = false;
  if (watch == "active") {
    v = o.activeInHierarchy();
  } else if (watch.rfind("bool:", 0) == 0) {
    auto* a = o.GetComponent<eng::Animator>();
    // The prefix "bool:" is five characters long, so "bool:Open" asks for "Open". An object
    // without an animator counts as false.
    v = a && a->GetBool(std::string_view(watch).substr(5));
  } else {
    for (auto& c : o.components())
      if (c->type().name() == watch) {
        auto* b = dynamic_cast<const eng::Behaviour*>(c.get());
        v = b && b->enabled();
        break;
      }
  }
  return v;
}
}  // namespace

bool SceneCue::Value() const {
  // This object is read only when the list is empty. A list holding nothing but null entries gives
  // false before `invert`.
  bool v = sources.empty() && Flag(gameObject(), watch);
  for (const auto& s : sources) v = v || (s && Flag(*s, watch));
  return v != invert;
}

// The state at the first frame is where the scene starts: nothing sounds.
void SceneCue::OnFirstFrame() {
  last_ = Value();
  if (animator && !parameter.empty()) animator->SetBool(parameter, last_);
}

void SceneCue::OnFrame() { Apply(Value()); }

void SceneCue::Apply(bool value) {
  if (animator && !parameter.empty() && animator->GetBool(parameter) != value) animator->SetBool(parameter, value);
  bool rose = value && !last_;
  // Updated before the early return, so that a fall re-arms the cue: false, true, true, false,
  // true plays twice.
  last_ = value;
  if (!rose) return;
  if (sound >= 0) SoundManager::Instance()->PlaySoundFX(static_cast<eSounds>(sound));
  if (haptic) HapticManager::Haptic(HapticFeedback::LightImpact);
}
