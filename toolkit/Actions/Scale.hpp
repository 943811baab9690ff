#pragma once
// Scales a transform's local scale from where it is to an end scale.
#include "engine/math/Vector.hpp"
#include "engine/scene/Transform.hpp"
#include "toolkit/Core/EasedOperation.hpp"

namespace SorvelLibrary::Core::Actions {

class Scale : public EasedOperation<Scale, eng::Vector3, eng::Transform> {
 public:
  Scale(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay, EaseMethod _easingMethod,
        Callback _onComplete);

 private:
  friend struct detail::EasedRoutine;
  [[gnu::always_inline]] static void Write(eng::Transform& t, const Values& s, float factor) { t.setLocalScale(s.start + (s.end - s.start) * detail::Clamp01(factor)); }
  static void WriteEnd(eng::Transform& t, const State& s) { t.setLocalScale(s.end); }
};

}  // namespace SorvelLibrary::Core::Actions
