/*
 * Connects a component to its owner object and, through that object's events, to the engine
 * running the scene. Names fall back to the component's own string while it has no owner, but
 * transform, tag and the behaviour calls need one. Without events, enabling only changes the flag
 * and routine calls do nothing.
 */
#include "engine/scene/Component.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneEvents.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(Component, Object, "Component") {}

const std::string& Component::name() const { return owner_ ? owner_->name() : name_; }
void Component::setName(std::string n) {
  if (owner_)
    owner_->setName(std::move(n));
  else
    name_ = std::move(n);
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view t) const { return owner_->CompareTag(t); }

Object* Component::referenceAs(const TypeInfo& want, std::string&) {
  return owner_ && want.isA(SceneObject::StaticType()) ? owner_ : nullptr;
}
// Components of one object share a key, their owner; an unowned one is its own key.
const Object* Component::referenceKey() const { return owner_ ? static_cast<const Object*>(owner_) : this; }

CG_DEFINE_TYPE(Behaviour, Component, "Behaviour") { b.field("enabled", &Behaviour::enabled_); }

void Behaviour::setEnabled(bool e) {
  if (enabled_ == e) return;
  // Stored before the event, so the handler already sees the new value.
  enabled_ = e;
  if (auto* ev = gameObject().events()) ev->OnBehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && live_ && gameObject().activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine&& routine) {
  auto* ev = gameObject().events();
  // With no events the returned handle has generation 0 and tests false.
  return ev ? ev->StartRoutine(*this, std::move(routine)) : RoutineHandle{};
}

void Behaviour::StopRoutine(RoutineHandle h) {
  if (auto* ev = gameObject().events()) ev->StopRoutine(h);
}

void Behaviour::StopAllRoutines() {
  if (auto* ev = gameObject().events()) ev->StopAllRoutines(*this);
}

}  // namespace eng
