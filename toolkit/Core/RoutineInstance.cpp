#include "toolkit/Core/RoutineInstance.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"

namespace SorvelLibrary::Core {

CG_DEFINE_TYPE(RoutineInstance, eng::Behaviour, "RoutineInstance") {}

eng::Ref<RoutineInstance> RoutineInstance::_instance;

void RoutineInstance::OnCreate() { _instance = this; }

RoutineInstance* RoutineInstance::Create() {
  eng::SceneObject* host = eng::Engine::Current().CreateObject("Coroutine Manager");
  RoutineInstance* instance = host->AddComponent<RoutineInstance>();
  // OnCreate registers the host; registering here as well covers a scene
  // that does not run creation steps yet.
  _instance = instance;
  host->setHideFlags(eng::HideFlags::HideInHierarchy | eng::HideFlags::DontSave);
  return instance;
}

void RoutineInstance::StopOne(eng::RoutineHandle routine) { Instance()->StopRoutine(routine); }

void RoutineInstance::StopAll() { Instance()->StopAllRoutines(); }

}  // namespace SorvelLibrary::Core
