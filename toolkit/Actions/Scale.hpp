#pragma once
// Scales a transform's local scale from where it is to an end scale.
#include "engine/math/Vector.hpp"
#include "engine/scene/Transform.hpp"
#include "toolkit/Core/EasedOperation.hpp"

namespace SorvelLibrary::Core::Actions {

class Scale : public EasedOperation<eng::Vector3, eng::Transform> {
 public:
  Scale(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay, EaseMethod _easingMethod,
        Callback _onComplete);

  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  friend struct detail::EasedRoutine;
  static bool Step(State& s, float factor);
  static bool Finish(State& s);
};

}  // namespace SorvelLibrary::Core::Actions
