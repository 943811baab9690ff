#pragma once
// Turns a transform's local (LocalRotation) or world (Rotation) rotation by
// the engine's normalised quaternion interpolation.
#include "engine/math/Quaternion.hpp"
#include "engine/scene/Transform.hpp"
#include "toolkit/Core/EasedOperation.hpp"

namespace SorvelLibrary::Core::Actions {

class LocalRotation : public EasedOperation<eng::Quaternion, eng::Transform> {
 public:
  // The end is _endValue, or with isAdd _endValue x the start rotation.
  LocalRotation(eng::Transform& _target, eng::Quaternion _endValue, float _duration, float _delay,
                EaseMethod _easingMethod, Callback _onComplete, bool isAdd);

  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  friend struct detail::EasedRoutine;
  static bool Step(State& s, float factor);
  static bool Finish(State& s);
};

class Rotation : public EasedOperation<eng::Quaternion, eng::Transform> {
 public:
  Rotation(eng::Transform& _target, eng::Quaternion _endValue, float _duration, float _delay,
           EaseMethod _easingMethod, Callback _onComplete, bool isAdd);

  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  friend struct detail::EasedRoutine;
  static bool Step(State& s, float factor);
  static bool Finish(State& s);
};

}  // namespace SorvelLibrary::Core::Actions
