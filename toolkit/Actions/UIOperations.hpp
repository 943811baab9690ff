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

class PositionUI : public EasedOperation<PositionUI, eng::Vector2, eng::RectTransform> {
 public:
  // With isAdd the end is an offset from the anchored position at construction.
  PositionUI(eng::RectTransform& _target, eng::Vector2 _endValue, float _duration, float _delay,
             EaseMethod _easingMethod, Callback _onComplete, bool isAdd);

 private:
  friend struct detail::EasedRoutine;
  [[gnu::always_inline]] static void Write(eng::RectTransform& t, const State& s, float factor) { t.setAnchoredPosition(s.start + (s.end - s.start) * detail::Clamp01(factor)); }
  static void WriteEnd(eng::RectTransform& t, const State& s) { t.setAnchoredPosition(s.end); }
};

class RotationUI : public EasedOperation<RotationUI, eng::Quaternion, eng::Transform> {
 public:
  // Ends at _endValue degrees about Z, or with isAdd at the start rotation
  // turned a further _endValue degrees about the parent's Z.
  RotationUI(eng::Transform& _target, float _endValue, float _duration, float _delay, EaseMethod _easingMethod,
             Callback _onComplete, bool isAdd);

 private:
  friend struct detail::EasedRoutine;
  [[gnu::always_inline]] static void Write(eng::Transform& t, const Values& s, float factor) { t.setLocalRotation(eng::Quaternion::Lerp(s.start, s.end, detail::CapAt1(factor))); }
  static void WriteEnd(eng::Transform& t, const State& s) { t.setLocalRotation(s.end); }
};

class FillImageUI : public EasedOperation<FillImageUI, float, eng::Image> {
 public:
  // Starts at _startValue, whatever the image's fill is now.
  FillImageUI(eng::Image& _target, float _startValue, float _endValue, float _duration, float _delay,
              EaseMethod _easingMethod, Callback _onComplete);

 private:
  friend struct detail::EasedRoutine;
  [[gnu::always_inline]] static void Write(eng::Image& t, const State& s, float factor) { t.setFillAmount(s.start + (s.end - s.start) * detail::Clamp01(factor)); }
  static void WriteEnd(eng::Image& t, const State& s) { t.setFillAmount(s.end); }
};

}  // namespace SorvelLibrary::Core::Actions
