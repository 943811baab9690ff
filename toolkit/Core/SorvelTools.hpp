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

  // The delay of the shorter overloads of EulerUI, BounceMultiply and
  // BounceMultiplyFrom0. A call with floats only picks the longer overload
  // (EulerUI(t, 0, 90, 1) turns from 0 to 90 degrees in 1 s); to give the
  // shorter one a delay, pass it as DelaySeconds{0.5f}.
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
                               float duration2, float delay = 0, EaseMethod _easeMethod = nullptr,
                               Callback onComplete = nullptr);
  // From the zero scale; does not activate the object.
  static Handle BounceMultiplyFrom0(eng::Transform& target, float multiplier1, float duration1, float duration2,
                                    DelaySeconds delay = {}, EaseMethod _easeMethod = nullptr,
                                    Callback onComplete = nullptr);
  static Handle BounceMultiplyFrom0(eng::Transform& target, float multiplier1, float multiplier2, float duration1,
                                    float duration2, float delay = 0, EaseMethod _easeMethod = nullptr,
                                    Callback onComplete = nullptr);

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
  static Handle EulerUI(eng::Transform& target, float startValue, float endValue, float duration, float delay = 0,
                        EaseMethod _easeMethod = nullptr, Callback onComplete = nullptr);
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
