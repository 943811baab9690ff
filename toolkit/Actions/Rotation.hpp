#pragma once
// Turns a transform's local (LocalRotation) or world (Rotation) rotation by
// the engine's normalised quaternion interpolation.
#include "engine/math/Quaternion.hpp"
#include "engine/scene/Transform.hpp"
#include "toolkit/Core/EasedOperation.hpp"

namespace SorvelLibrary::Core::Actions {

class LocalRotation : public EasedOperation<LocalRotation, eng::Quaternion, eng::Transform> {
 public:
  // The end is _endValue, or with isAdd _endValue x the start rotation.
  LocalRotation(eng::Transform& _target, eng::Quaternion _endValue, float _duration, float _delay,
                EaseMethod _easingMethod, Callback _onComplete, bool isAdd);

 private:
  friend struct detail::EasedRoutine;
  [[gnu::always_inline]] static void Write(eng::Transform& t, const Values& s, float factor) { t.setLocalRotation(eng::Quaternion::Lerp(s.start, s.end, detail::CapAt1(factor))); }
  static void WriteEnd(eng::Transform& t, const State& s) { t.setLocalRotation(s.end); }
};

class Rotation : public EasedOperation<Rotation, eng::Quaternion, eng::Transform> {
 public:
  Rotation(eng::Transform& _target, eng::Quaternion _endValue, float _duration, float _delay,
           EaseMethod _easingMethod, Callback _onComplete, bool isAdd);

 private:
  friend struct detail::EasedRoutine;
  [[gnu::always_inline]] static void Write(eng::Transform& t, const Values& s, float factor) { t.setRotation(eng::Quaternion::Lerp(s.start, s.end, detail::CapAt1(factor))); }
  static void WriteEnd(eng::Transform& t, const State& s) { t.setRotation(s.end); }
};

}  // namespace SorvelLibrary::Core::Actions
