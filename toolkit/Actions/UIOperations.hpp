#pragma once
// Operations on UI elements: a rectangle's anchored position (PositionUI),
// a rotation about Z (RotationUI), an image's fill amount (FillImageUI).
// ShakingUI is with the other shakes in Shaking.hpp.
#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "toolkit/Core/EasedOperation.hpp"

namespace SorvelLibrary::Core::Actions {

class PositionUI : public EasedOperation<eng::Vector2, eng::RectTransform> {
 public:
  // With isAdd the end is an offset from the anchored position at construction.
  PositionUI(eng::RectTransform& _target, eng::Vector2 _endValue, float _duration, float _delay,
             EaseMethod _easingMethod, Callback _onComplete, bool isAdd);

  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  friend struct detail::EasedRoutine;
  static bool Step(State& s, float factor);
  static bool Finish(State& s);
};

class RotationUI : public EasedOperation<eng::Quaternion, eng::Transform> {
 public:
  // Ends at _endValue degrees about Z, or with isAdd at the start rotation
  // turned a further _endValue degrees about the parent's Z.
  RotationUI(eng::Transform& _target, float _endValue, float _duration, float _delay, EaseMethod _easingMethod,
             Callback _onComplete, bool isAdd);

  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  friend struct detail::EasedRoutine;
  static bool Step(State& s, float factor);
  static bool Finish(State& s);
};

class FillImageUI : public EasedOperation<float, eng::Image> {
 public:
  // Starts at _startValue, whatever the image's fill is now.
  FillImageUI(eng::Image& _target, float _startValue, float _endValue, float _duration, float _delay,
              EaseMethod _easingMethod, Callback _onComplete);

  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  friend struct detail::EasedRoutine;
  static bool Step(State& s, float factor);
  static bool Finish(State& s);
};

}  // namespace SorvelLibrary::Core::Actions
