#include "engine/scene/Component.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Engine.hpp"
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

CG_DEFINE_TYPE(Behaviour, Component, "Behaviour") { b.field("enabled", &Behaviour::enabled_); }

void Behaviour::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (auto* eng = Engine::CurrentOrNull()) eng->OnBehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && live_ && gameObject().activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (!routine) return {};
  if (!gameObject().activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the game object '" + gameObject().name() +
               "' is inactive!");
    return {};
  }
  return Engine::Current().routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle h) {
  if (auto* eng = Engine::CurrentOrNull()) eng->routines().Stop(h);
}

void Behaviour::StopAllRoutines() {
  if (auto* eng = Engine::CurrentOrNull()) eng->routines().StopAll(*this);
}

}  // namespace eng
