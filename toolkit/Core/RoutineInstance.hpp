#pragma once
// The hidden host that runs every toolkit operation as one of its routines.
//
// Created on first use as the scene object "Coroutine Manager", hidden in the
// hierarchy; it is not kept across scene loads, so a load ends every running
// operation and the next use creates a new host.
#include "engine/runtime/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"

namespace SorvelLibrary::Core {

class RoutineInstance : public eng::Behaviour {
  CG_OBJECT(RoutineInstance)
 public:
  // The live host, created when there is none.
  static RoutineInstance* Instance() {
    // Inline: every operation's start asks.
    if (RoutineInstance* live = _instance.get()) return live;
    return Create();
  }
  // Stops one operation by the handle its start returned.
  static void StopOne(eng::RoutineHandle routine);
  // Stops every running operation.
  static void StopAll();

  void OnCreate() override;

 private:
  static RoutineInstance* Create();
  static eng::Ref<RoutineInstance> _instance;
};

}  // namespace SorvelLibrary::Core
