#pragma once
// A delayed call owned by a behaviour.
#include <functional>

#include "engine/runtime/Routine.hpp"
#include "engine/scene/Behaviour.hpp"

class BehaviourExtensions {
 public:
  BehaviourExtensions() = delete;

  // Calls `theDelegate` once after `time` seconds of scaled game time (a wait
  // of 0 still waits for a later frame), as a timed routine of `me`: it stops
  // with `me`'s routines, its destruction or its object's deactivation, and
  // then never calls. A zero time scale holds it.
  static void Invoke(eng::Behaviour& me, std::function<void()> theDelegate, float time = 0);

 private:
  static eng::Routine ExecuteAfterTime(std::function<void()> theDelegate, float time);
};
