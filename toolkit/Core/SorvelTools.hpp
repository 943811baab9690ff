#pragma once
// The toolkit's public face: each function builds one operation, starts it
// on the routine host and returns the routine's handle (for
// RoutineInstance::StopOne). With no delay the first step runs inside the
// call, so the target already moves when the call returns.
//
// Functions that need a component on the target's object (a UI rectangle, an
// image...) log an error in French and return an empty handle when it is
// missing; nothing is built and no callback runs.
//
// Common tail: delay (seconds, default 0), then the ease (default none:
// EaseLinear), then the completion callback (default none); the position
// functions take a curve (default none: straight) before the ease.
#include <memory>

#include "engine/math/Color.hpp"
#include "engine/math/Gradient.hpp"
#include "engine/math/Vector.hpp"
#include "engine/render/Material.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"
#include "toolkit/Actions/GradientOperations.hpp"
#include "toolkit/Core/Callback.hpp"
#include "toolkit/Core/EaseMethod.hpp"
#include "toolkit/MathTools/BezierCurve.hpp"

// A deleted overload for a spelling that fits two forms; compilers that take a
// reason print it, the others show this declaration's line, which holds it.
#if defined(__cpp_deleted_function) && __cpp_deleted_function >= 202403L
#define SORVEL_AMBIGUOUS(reason) delete (reason)
#else
#define SORVEL_AMBIGUOUS(reason) delete
#endif

namespace SorvelLibrary::Core {

class SorvelTools {
 public:
  SorvelTools() = delete;

  using Handle = eng::RoutineHandle;
  using EaseMethod = Core::EaseMethod;
  using Vector2 = eng::Vector2;
  using Vector3 = eng::Vector3;
  using Color = eng::Color;
  using BezierCurvePtr = std::shared_ptr<const MathTools::BezierCurve>;

  // EulerUI, BounceMultiply and BounceMultiplyFrom0 each have a short form
  // and a start/end (or two-multiplier) form whose leading numbers are all
  // floats, so one spelling fits both: EulerUI(t, 90, 1, 0.5f) reads as
  // "to 90 in 1 s after 0.5 s" or as "from 90 to 1 in 0.5 s". That spelling
  // does not compile. Write the short form's delay as DelaySeconds{0.5f} (a
  // plain float is fine once an ease or callback follows it), and give the
  // long form its delay: EulerUI(t, 0, 90, 1, 0).
  struct DelaySeconds {
    float seconds = 0;
    DelaySeconds(float s = 0) : seconds(s) {}  // NOLINT: implicit by design
  };

  // ---- positions (isAdd: the end is an offset from where the object is)
  static Handle LocalPosition(eng::Transform& target, Vector3 endValue, float duration, float delay = 0,
                              BezierCurvePtr _bezierCurve = nullptr, EaseMethod _easeMethod = nullptr,
                              Callback onComplete = nullptr);
  static Handle LocalPosition(eng::Transform& target, Vector3 startValue, Vector3 endValue, float duration,
                              float delay = 0, BezierCurvePtr _bezierCurve = nullptr, EaseMethod _easeMethod = nullptr,
                              Callback onComplete = nullptr);
  static Handle LocalPositionAdd(eng::Transform& target, Vector3 endValue, float duration, float delay = 0,
                                 BezierCurvePtr _bezierCurve = nullptr, EaseMethod _easeMethod = nullptr,
                                 Callback onComplete = nullptr);
  static Handle Position(eng::Transform& target, Vector3 endValue, float duration, float delay = 0,
                         BezierCurvePtr _bezierCurve = nullptr, EaseMethod _easeMethod = nullptr,
                         Callback onComplete = nullptr);
  static Handle Position(eng::Transform& target, Vector3 startValue, Vector3 endValue, float duration,
                         float delay = 0, BezierCurvePtr _bezierCurve = nullptr, EaseMethod _easeMethod = nullptr,
                         Callback onComplete = nullptr);
  static Handle PositionAdd(eng::Transform& target, Vector3 endValue, float duration, float delay = 0,
                            BezierCurvePtr _bezierCurve = nullptr, EaseMethod _easeMethod = nullptr,
                            Callback onComplete = nullptr);

  // ---- rotations, from Euler angles in degrees (Add: end = rotation(endValue) x current)
  static Handle LocalEuler(eng::Transform& target, Vector3 endValue, float duration, float delay = 0,
                           EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle LocalEuler(eng::Transform& target, Vector3 startValue, Vector3 endValue, float duration,
                           float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle LocalEulerAdd(eng::Transform& target, Vector3 endValue, float duration, float delay = 0,
                              EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle Euler(eng::Transform& target, Vector3 endValue, float duration, float delay = 0,
                      EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle Euler(eng::Transform& target, Vector3 startValue, Vector3 endValue, float duration, float delay = 0,
                      EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle EulerAdd(eng::Transform& target, Vector3 endValue, float duration, float delay = 0,
                         EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);

  // ---- scales
  static Handle Scale(eng::Transform& target, Vector3 endValue, float duration, float delay = 0,
                      EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle Scale(eng::Transform& target, Vector3 startValue, Vector3 endValue, float duration, float delay = 0,
                      EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle ScaleMultiply(eng::Transform& target, float multiplier, float duration, float delay = 0,
                              EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  // Shrinks to 0.001 (not zero); with disableObject, onComplete runs and then
  // the object is deactivated.
  static Handle ScaleTo0(eng::Transform& target, float duration, float delay = 0, bool disableObject = true,
                         EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);

  // ---- bounces: to value1, then to value2 (current: the local scale now)
  static Handle Bounce(eng::Transform& target, Vector3 value1, float duration1, float duration2, float delay = 0,
                       EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle Bounce(eng::Transform& target, Vector3 value1, Vector3 value2, float duration1, float duration2,
                       float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  // From the zero scale; activates the object when it is inactive.
  static Handle BounceFrom0(eng::Transform& target, Vector3 value1, float duration1, float duration2,
                            float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle BounceFrom0(eng::Transform& target, Vector3 value1, Vector3 value2, float duration1,
                            float duration2, float delay = 0, EaseMethod _easeMethod = nullptr,
                            Callback onComplete = nullptr);
  static Handle BounceMultiply(eng::Transform& target, float multiplier1, float duration1, float duration2,
                               DelaySeconds delay = {}, EaseMethod _easeMethod = nullptr,
                               Callback onComplete = nullptr);
  static Handle BounceMultiply(eng::Transform& target, float multiplier1, float multiplier2, float duration1,
                               float duration2, float delay, EaseMethod _easeMethod = nullptr,
                               Callback onComplete = nullptr);
  // clang-format off
  static Handle BounceMultiply(eng::Transform&, float, float, float, float) = SORVEL_AMBIGUOUS("BounceMultiply(target, a, b, c, d) fits two forms: write BounceMultiply(target, multiplier1, duration1, duration2, DelaySeconds{delay}) or BounceMultiply(target, multiplier1, multiplier2, duration1, duration2, delay)");
  // clang-format on
  // From the zero scale; does not activate the object.
  static Handle BounceMultiplyFrom0(eng::Transform& target, float multiplier1, float duration1, float duration2,
                                    DelaySeconds delay = {}, EaseMethod _easeMethod = nullptr,
                                    Callback onComplete = nullptr);
  static Handle BounceMultiplyFrom0(eng::Transform& target, float multiplier1, float multiplier2, float duration1,
                                    float duration2, float delay, EaseMethod _easeMethod = nullptr,
                                    Callback onComplete = nullptr);
  // clang-format off
  static Handle BounceMultiplyFrom0(eng::Transform&, float, float, float, float) = SORVEL_AMBIGUOUS("BounceMultiplyFrom0(target, a, b, c, d) fits two forms: write BounceMultiplyFrom0(target, multiplier1, duration1, duration2, DelaySeconds{delay}) or BounceMultiplyFrom0(target, multiplier1, multiplier2, duration1, duration2, delay)");
  // clang-format on

  // ---- shakes (intensity in degrees)
  static Handle Shaking(eng::Transform& target, Vector3 axes, float intensity, int nbrOfShake, float totalDuration,
                        float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle Shaking(eng::Transform& target, Vector3 axes, Vector3 intensity, int nbrOfShake, float totalDuration,
                        float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle ShakingUI(eng::Transform& target, float intensity, int nbrOfShake, float totalDuration,
                          float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);

  // ---- UI rectangles (need a RectTransform on the object)
  static Handle PositionUI(eng::Transform& target, Vector2 endValue, float duration, float delay = 0,
                           EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle PositionUI(eng::Transform& target, Vector2 startValue, Vector2 endValue, float duration,
                           float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  // The third component of endValue is ignored.
  static Handle PositionAddUI(eng::Transform& target, Vector3 endValue, float duration, float delay = 0,
                              EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle EulerUI(eng::Transform& target, float endValue, float duration, DelaySeconds delay = {},
                        EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle EulerUI(eng::Transform& target, float startValue, float endValue, float duration, float delay,
                        EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  // clang-format off
  static Handle EulerUI(eng::Transform&, float, float, float) = SORVEL_AMBIGUOUS("EulerUI(target, a, b, c) fits two forms: write EulerUI(target, endValue, duration, DelaySeconds{delay}) or EulerUI(target, startValue, endValue, duration, delay)");
  // clang-format on
  static Handle EulerAddUI(eng::Transform& target, float endValue, float duration, float delay = 0,
                           EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);

  // ---- colours. The material functions work on the mesh renderer's own
  // material instance; the image functions take the object's UI image, else
  // its sprite renderer, else its UI text.
  static Handle OpacityMaterial(eng::Transform& target, float opacity, float duration, float delay = 0,
                                EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle ColorMaterial(eng::Transform& target, Color endValue, float duration, float delay = 0,
                              EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle ColorMaterial(eng::Transform& target, Color startValue, Color endValue, float totalDuration,
                              float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle OpacityImageUI(eng::Transform& target, float opacity, float duration, float delay = 0,
                               EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle ColorImageUI(eng::Transform& target, Color endValue, float duration, float delay = 0,
                             EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
  static Handle ColorImageUI(eng::Transform& target, Color startValue, Color endValue, float duration,
                             float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);

  // ---- gradients
  static Handle GradientImageUI(eng::Transform& target, eng::Gradient gradient, float delay = 0,
                                Callback onComplete = nullptr,
                                Actions::GradientUI::GradientType gradientType =
                                    Actions::GradientUI::GradientType::LinearAlpha);
  // A new material (owned by the asset database); nothing is started.
  static eng::Material* GradientMaterialCreator(eng::Gradient gradient,
                                                Actions::GradientCreator::GradientType gradientType =
                                                    Actions::GradientCreator::GradientType::LinearAlpha);

  // ---- fills (need a UI image)
  // From 0 to 1, whatever the fill is now.
  static Handle FillImageUI(eng::Transform& target, float duration, float delay = 0, EaseMethod _easeMethod = nullptr,
                            Callback onComplete = nullptr);
  static Handle FillImageUI(eng::Transform& target, float startValue, float endValue, float duration,
                            float delay = 0, EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);

  // ---- plain values, handed to callBack every frame
  static Handle Interp(FloatCallback callBack, float startValue, float endValue, float duration, float delay = 0,
                       EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
};

}  // namespace SorvelLibrary::Core

#undef SORVEL_AMBIGUOUS
