/*
 * Keeps clones of one template under its own transform and uses their active flag as the only
 * record of use: inactive means free. Anything that deactivates a pooled object therefore also
 * returns it, and an object in use must stay active or Spawn may hand it out again.
 */
#include "core/pools/SimplePooling.hpp"

#include <algorithm>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

CG_DEFINE_TYPE(SimplePooling, eng::Behaviour, "SimplePooling") {
  b.field("template", &SimplePooling::template_);
  b.field("Pool", &SimplePooling::Pool);
}

void SimplePooling::OnEnabled() { PoolInstaller(100); }

void SimplePooling::PoolInstaller(int size) {
  for (int i = 0; i < size; ++i)
    if (!InstantiateObject()) return;  // reported once, not once per object
}

eng::SceneObject* SimplePooling::InstantiateObject() {
  // A template that holds this pool would clone the pool too, and each copy
  // would fill itself with more copies without end.
  if (template_ && transform().IsChildOf(template_->transform())) {
    eng::Log::Error("SimplePooling on '" + gameObject().name() + "': the template '" + template_->name() +
                    "' contains the pool itself; refusing to clone it");
    return nullptr;
  }
  eng::SceneObject* copy = eng::Engine::Current().Clone(*template_);
  copy->transform().SetParent(&transform(), true);
  copy->SetActive(false);
  Pool.emplace_back(copy);
  return copy;
}

eng::SceneObject* SimplePooling::Spawn() {
  for (const auto& o : Pool) {
    // Entries whose object is gone are skipped, not removed.
    if (o && !o->activeSelf()) {
      o->SetActive(true);
      return o.get();
    }
  }
  // InstantiateObject adds the copy to the pool inactive, so it is activated here; a refused
  // template gives null.
  eng::SceneObject* made = InstantiateObject();
  if (made) made->SetActive(true);
  return made;
}

void SimplePooling::BackToPool(eng::SceneObject* obj) {
  // The null test comes first because an entry whose object is gone could otherwise match a null
  // argument.
  bool held = obj && std::any_of(Pool.begin(), Pool.end(), [obj](const auto& o) { return o.get() == obj; });
  if (held)
    obj->SetActive(false);
  else
    eng::Log::Warning("Element - " + (obj ? obj->name() : std::string("null")) + " not contains in pool!");
}
