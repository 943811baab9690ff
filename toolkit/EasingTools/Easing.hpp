#pragma once
// The toolkit's easing curves: progress in, eased factor out.
//
// Every curve is evaluated in 32-bit floats only, products left to right as
// the curve is written, with the maths library's float functions; results
// are the same bit for bit on every build against the same maths library
// (Easing.cpp is compiled without FMA contraction). Inputs outside [0, 1] are
// evaluated as written, because an operation's last step passes 1.

namespace SorvelLibrary::Core::EasingTools {

class Easing {
 public:
  Easing() = delete;

  // The curves' constants, exactly as the curves use them.
  static constexpr float PI = 3.1415927f;
  static constexpr float c1 = 1.70158f;
  static constexpr float c2 = c1 * 1.525f;
  static constexpr float c3 = c1 + 1.0f;
  static constexpr float c4 = (2.0f * PI) / 3.0f;
  // One ulp above the float nearest 2*pi/4.5, because it is derived from the
  // float PI; kept that way so the elastic curves match bit for bit.
  static constexpr float c5 = (2.0f * PI) / 4.5f;

  static float EaseLinear(float x);

  static float EaseInSine(float x);
  static float EaseOutSine(float x);
  static float EaseInOutSine(float x);

  static float EaseInQuad(float x);
  static float EaseOutQuad(float x);
  static float EaseInOutQuad(float x);

  static float EaseInCubic(float x);
  static float EaseOutCubic(float x);
  static float EaseInOutCubic(float x);

  static float EaseInQuart(float x);
  static float EaseOutQuart(float x);
  static float EaseInOutQuart(float x);

  static float EaseInQuint(float x);
  static float EaseOutQuint(float x);
  static float EaseInOutQuint(float x);

  static float EaseInExpo(float x);
  static float EaseOutExpo(float x);
  static float EaseInOutExpo(float x);

  static float EaseInCirc(float x);
  static float EaseOutCirc(float x);
  static float EaseInOutCirc(float x);

  static float EaseInBack(float x);
  static float EaseOutBack(float x);
  static float EaseInOutBack(float x);

  static float EaseInElastic(float x);
  static float EaseOutElastic(float x);
  static float EaseInOutElastic(float x);

  static float EaseInBounce(float x);
  static float EaseOutBounce(float x);
  static float EaseInOutBounce(float x);
};

}  // namespace SorvelLibrary::Core::EasingTools
