/*
 * Turns one-line requests into running operations: a call gathers what it needs from the target,
 * builds an operation from Actions, and Start moves it into a routine on the RoutineInstance host.
 * The handle that comes back is the one StopOne takes to end it early. Calls that need a certain
 * component look it up first; when it is absent they log an error and return a default handle,
 * with nothing started. Scales and colours taken from the target are read at the moment of the
 * call, before any delay runs. GradientMaterialCreator stands apart: it needs no host and returns
 * a material.
 */
#include "toolkit/Core/SorvelTools.hpp"

#include <utility>

#include "engine/math/Quaternion.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "toolkit/Actions/Bounce.hpp"
#include "toolkit/Actions/ColorOperations.hpp"
#include "toolkit/Actions/Interpolation.hpp"
#include "toolkit/Actions/Position.hpp"
#include "toolkit/Actions/Rotation.hpp"
#include "toolkit/Actions/Scale.hpp"
#include "toolkit/Actions/Shaking.hpp"
#include "toolkit/Actions/UIOperations.hpp"
#include "toolkit/Core/RoutineInstance.hpp"

namespace SorvelLibrary::Core {

namespace {
namespace A = Actions;
using eng::Quaternion;
using Handle = SorvelTools::Handle;

constexpr const char* kNotUI = "Le composant n'est pas un élément d'UI";
constexpr const char* kNotImage = "Le composant n'est pas une image";
// kNotImage is also logged when the colour calls have tried an image, a sprite renderer and a
// text, so the message does not mean that only an image was looked for.
constexpr const char* kNotMeshRenderer = "Le composant n'est pas un MeshRenderer";

// Moves the built operation into its routine and starts it on the host.
template <class Op>
Handle Start(Op&& op) {
  // Op&& would bind to an lvalue too, and std::move would empty it all the same, so callers pass a
  // temporary or std::move(op). The host is asked for on each start and not kept, since a scene
  // load ends it and the next call needs a new one.
  return RoutineInstance::Instance()->StartRoutine(std::move(op).Execute());
}

// Callers return this before an operation is built, so onComplete is dropped without being called.
// Code that waits for the callback has to look at the target's components first.
Handle Missing(const char* message) {
  eng::Log::Error(message);
  return {};
}

// Looks only at what GetComponent finds from the target's own object. A null result is a normal
// answer, and every caller tests it before use.
template <class C>
C* Find(eng::Transform& target) {
  return target.gameObject().GetComponent<C>();
}

// The scale as it is now, even in the middle of another operation. An object resting at 1 but
// caught at 1.2 gives 1.2, and the caller builds its end values from that.
eng::Vector3 Current(eng::Transform& target) { return target.localScale(); }

// The first colour target of the object: a UI image, a sprite renderer, a UI
// text; the operation is built by `make` for the one found.
template <class Make>
Handle WithColorTarget(eng::Transform& target, Make&& make) {
  // The order decides when an object has several of these: with an image and a text, only the
  // image is coloured. At most one branch calls `make`, which is why the lambdas passed in may
  // move their captured arguments out.
  if (auto* image = Find<eng::Image>(target)) return make(*image);
  if (auto* sprite = Find<eng::SpriteRenderer>(target)) return make(*sprite);
  if (auto* text = Find<eng::Text>(target)) return make(*text);
  return Missing(kNotImage);
}

eng::Color WithAlpha(eng::Color c, float alpha) {
  c.a = alpha;
  return c;
}
}  // namespace

// ---------------------------------------------------------------- positions
Handle SorvelTools::LocalPosition(eng::Transform& target, Vector3 endValue, float duration, float delay,
                                  BezierCurvePtr _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
  // The last argument separates this from LocalPositionAdd, which passes true. No start value is
  // set on this path.
  return Start(A::LocalPosition(target, endValue, duration, delay, std::move(_bezierCurve), std::move(_easeMethod),
                                std::move(onComplete), false));
}

Handle SorvelTools::LocalPosition(eng::Transform& target, Vector3 startValue, Vector3 endValue, float duration,
                                  float delay, BezierCurvePtr _bezierCurve, EaseMethod _easeMethod,
                                  Callback onComplete) {
  A::LocalPosition op(target, endValue, duration, delay, std::move(_bezierCurve), std::move(_easeMethod),
                      std::move(onComplete), false);
  // The constructor takes no start value, so the operation gets a name and the value is set on it.
  // This has to come before Start, which moves the operation into its routine; setting it
  // afterwards would only touch the emptied local.
  op.setStartValue(startValue);
  return Start(std::move(op));
}

Handle SorvelTools::LocalPositionAdd(eng::Transform& target, Vector3 endValue, float duration, float delay,
                                     BezierCurvePtr _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
  // endValue goes in as given, as an amount and not a place. Nothing is added to the target's
  // position here: the trailing true leaves that to the operation.
  return Start(A::LocalPosition(target, endValue, duration, delay, std::move(_bezierCurve), std::move(_easeMethod),
                                std::move(onComplete), true));
}

Handle SorvelTools::Position(eng::Transform& target, Vector3 endValue, float duration, float delay,
                             BezierCurvePtr _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
  // Same arguments as LocalPosition with another operation type, so a change to one parameter list
  // usually has to be made in both groups.
  return Start(A::Position(target, endValue, duration, delay, std::move(_bezierCurve), std::move(_easeMethod),
                           std::move(onComplete), false));
}

Handle SorvelTools::Position(eng::Transform& target, Vector3 startValue, Vector3 endValue, float duration,
                             float delay, BezierCurvePtr _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
  A::Position op(target, endValue, duration, delay, std::move(_bezierCurve), std::move(_easeMethod),
                 std::move(onComplete), false);
  // Set between building and starting, for the same reason as in LocalPosition.
  op.setStartValue(startValue);
  return Start(std::move(op));
}

Handle SorvelTools::PositionAdd(eng::Transform& target, Vector3 endValue, float duration, float delay,
                                BezierCurvePtr _bezierCurve, EaseMethod _easeMethod, Callback onComplete) {
  // The true marks endValue as an amount to add, as in LocalPositionAdd.
  return Start(A::Position(target, endValue, duration, delay, std::move(_bezierCurve), std::move(_easeMethod),
                           std::move(onComplete), true));
}

// ---------------------------------------------------------------- rotations
Handle SorvelTools::LocalEuler(eng::Transform& target, Vector3 endValue, float duration, float delay,
                               EaseMethod _easeMethod, Callback onComplete) {
  // The angles become a quaternion at once, and a quaternion holds an orientation, not a number of
  // turns. A full turn about one axis therefore ends at the same orientation as no turn at all;
  // use several calls to spin an object round.
  return Start(A::LocalRotation(target, Quaternion::Euler(endValue), duration, delay, std::move(_easeMethod),
                                std::move(onComplete), false));
}

Handle SorvelTools::LocalEuler(eng::Transform& target, Vector3 startValue, Vector3 endValue, float duration,
                               float delay, EaseMethod _easeMethod, Callback onComplete) {
  A::LocalRotation op(target, Quaternion::Euler(endValue), duration, delay, std::move(_easeMethod),
                      std::move(onComplete), false);
  // Converted the same way as the end value, so both ends of the motion are quaternions and the
  // angles themselves are not seen by the operation.
  op.setStartValue(Quaternion::Euler(startValue));
  return Start(std::move(op));
}

Handle SorvelTools::LocalEulerAdd(eng::Transform& target, Vector3 endValue, float duration, float delay,
                                  EaseMethod _easeMethod, Callback onComplete) {
  // The amount to add is a quaternion too, so the three angles act together as one rotation and
  // whole turns in them are lost.
  return Start(A::LocalRotation(target, Quaternion::Euler(endValue), duration, delay, std::move(_easeMethod),
                                std::move(onComplete), true));
}

Handle SorvelTools::Euler(eng::Transform& target, Vector3 endValue, float duration, float delay,
                          EaseMethod _easeMethod, Callback onComplete) {
  // Differs from LocalEuler only in the operation built, Rotation in place of LocalRotation.
  return Start(A::Rotation(target, Quaternion::Euler(endValue), duration, delay, std::move(_easeMethod),
                           std::move(onComplete), false));
}

Handle SorvelTools::Euler(eng::Transform& target, Vector3 startValue, Vector3 endValue, float duration, float delay,
                          EaseMethod _easeMethod, Callback onComplete) {
  A::Rotation op(target, Quaternion::Euler(endValue), duration, delay, std::move(_easeMethod), std::move(onComplete),
                 false);
  // The start value is an orientation of the same kind as the end value given to the constructor
  // above.
  op.setStartValue(Quaternion::Euler(startValue));
  return Start(std::move(op));
}

Handle SorvelTools::EulerAdd(eng::Transform& target, Vector3 endValue, float duration, float delay,
                             EaseMethod _easeMethod, Callback onComplete) {
  return Start(A::Rotation(target, Quaternion::Euler(endValue), duration, delay, std::move(_easeMethod),
                           std::move(onComplete), true));
}

// ---------------------------------------------------------------- scales
Handle SorvelTools::Scale(eng::Transform& target, Vector3 endValue, float duration, float delay,
                          EaseMethod _easeMethod, Callback onComplete) {
  // Scale takes no add flag; a relative change goes through ScaleMultiply, which works out the end
  // value itself.
  return Start(A::Scale(target, endValue, duration, delay, std::move(_easeMethod), std::move(onComplete)));
}

Handle SorvelTools::Scale(eng::Transform& target, Vector3 startValue, Vector3 endValue, float duration, float delay,
                          EaseMethod _easeMethod, Callback onComplete) {
  A::Scale op(target, endValue, duration, delay, std::move(_easeMethod), std::move(onComplete));
  op.setStartValue(startValue);
  return Start(std::move(op));
}

Handle SorvelTools::ScaleMultiply(eng::Transform& target, float multiplier, float duration, float delay,
                                  EaseMethod _easeMethod, Callback onComplete) {
  // The product is taken now, not after the delay: a scale of (2, 2, 2) with multiplier 1.5 gives
  // a fixed end of (3, 3, 3). A second call made while the first still runs multiplies the scale
  // reached so far, so the two do not add up to multiplier squared.
  return Start(
      A::Scale(target, Current(target) * multiplier, duration, delay, std::move(_easeMethod), std::move(onComplete)));
}

Handle SorvelTools::ScaleTo0(eng::Transform& target, float duration, float delay, bool disableObject,
                             EaseMethod _easeMethod, Callback onComplete) {
  // The old callback is moved into the new lambda before the lambda is assigned over it, so the
  // two do not refer to each other. When the flag is false, onComplete goes on unchanged.
  if (disableObject) {
    // The caller's callback first, then the object goes inactive.
    onComplete = [then = std::move(onComplete), object = eng::Ref<eng::SceneObject>(target.gameObject())] {
      if (then) then();
      // Asked for only after the caller's callback has run, because that callback may have
      // destroyed the object. The lambda holds a Ref and not a plain reference for this reason.
      if (eng::SceneObject* o = object.get()) o->SetActive(false);
    };
  }
  // The end is close to 0 but not 0, as a scale of exactly 0 makes a matrix that cannot be
  // inverted. Calls that read the scale afterwards see 0.001: a ScaleMultiply by 2 would then aim
  // for 0.002.
  return Start(A::Scale(target, Vector3(0.001f, 0.001f, 0.001f), duration, delay, std::move(_easeMethod),
                        std::move(onComplete)));
}

// ---------------------------------------------------------------- bounces
Handle SorvelTools::Bounce(eng::Transform& target, Vector3 value1, float duration1, float duration2, float delay,
                           EaseMethod _easeMethod, Callback onComplete) {
  // The second value is the scale at the time of the call. Starting this during another bounce
  // takes a passing scale for it; the overload with value2 avoids that.
  return Start(A::Bounce(target, value1, Current(target), duration1, duration2, delay, std::move(_easeMethod),
                         std::move(onComplete), false));
}

Handle SorvelTools::Bounce(eng::Transform& target, Vector3 value1, Vector3 value2, float duration1, float duration2,
                           float delay, EaseMethod _easeMethod, Callback onComplete) {
  return Start(A::Bounce(target, value1, value2, duration1, duration2, delay, std::move(_easeMethod),
                         std::move(onComplete), false));
}

namespace {
// Shared by the two BounceFrom0 overloads. The operation arrives already built, so any scale read
// from the target was taken before the object is switched on, and code that runs on activation
// cannot alter it.
Handle StartBounceFrom0(A::Bounce op, eng::Transform& target) {
  eng::SceneObject& object = target.gameObject();
  // Undoes what ScaleTo0 does with disableObject, so the pair can hide and show an object. An
  // object that is already active is left alone.
  if (!object.activeSelf()) object.SetActive(true);
  return Start(std::move(op));
}
}  // namespace

Handle SorvelTools::BounceFrom0(eng::Transform& target, Vector3 value1, float duration1, float duration2, float delay,
                                EaseMethod _easeMethod, Callback onComplete) {
  // value2 comes from the current scale, so the target must still have the scale it is meant to
  // end with. After a finished ScaleTo0 that would be 0.001, and the overload with an explicit
  // value2 is the one to use. The trailing true is what separates this from Bounce.
  return StartBounceFrom0(A::Bounce(target, value1, Current(target), duration1, duration2, delay,
                                    std::move(_easeMethod), std::move(onComplete), true),
                          target);
}

Handle SorvelTools::BounceFrom0(eng::Transform& target, Vector3 value1, Vector3 value2, float duration1,
                                float duration2, float delay, EaseMethod _easeMethod, Callback onComplete) {
  return StartBounceFrom0(A::Bounce(target, value1, value2, duration1, duration2, delay, std::move(_easeMethod),
                                    std::move(onComplete), true),
                          target);
}

Handle SorvelTools::BounceMultiply(eng::Transform& target, float multiplier1, float duration1, float duration2,
                                   DelaySeconds delay, EaseMethod _easeMethod, Callback onComplete) {
  // Read once, so both values come from the same scale. With (2, 2, 2) and multiplier1 1.2, the
  // bounce gets 2.4 and then 2 on each axis. The delay has a type of its own, which keeps this
  // parameter list apart from the two-multiplier overload, made of plain floats.
  const Vector3 current = Current(target);
  return Start(A::Bounce(target, current * multiplier1, current, duration1, duration2, delay.seconds,
                         std::move(_easeMethod), std::move(onComplete), false));
}

Handle SorvelTools::BounceMultiply(eng::Transform& target, float multiplier1, float multiplier2, float duration1,
                                   float duration2, float delay, EaseMethod _easeMethod, Callback onComplete) {
  const Vector3 current = Current(target);
  // Both multipliers apply to the same scale, not one on top of the other: a scale of 2 with 1.5
  // and 0.5 gives 3 and 1, not 3 and 1.5.
  return Start(A::Bounce(target, current * multiplier1, current * multiplier2, duration1, duration2, delay,
                         std::move(_easeMethod), std::move(onComplete), false));
}

Handle SorvelTools::BounceMultiplyFrom0(eng::Transform& target, float multiplier1, float duration1, float duration2,
                                        DelaySeconds delay, EaseMethod _easeMethod, Callback onComplete) {
  const Vector3 current = Current(target);
  // The same two values as the one-multiplier BounceMultiply; only the trailing flag differs.
  return Start(A::Bounce(target, current * multiplier1, current, duration1, duration2, delay.seconds,
                         std::move(_easeMethod), std::move(onComplete), true));
}

Handle SorvelTools::BounceMultiplyFrom0(eng::Transform& target, float multiplier1, float multiplier2, float duration1,
                                        float duration2, float delay, EaseMethod _easeMethod, Callback onComplete) {
  const Vector3 current = Current(target);
  // Here too the second multiplier counts from the scale at the call, not from the first value.
  return Start(A::Bounce(target, current * multiplier1, current * multiplier2, duration1, duration2, delay,
                         std::move(_easeMethod), std::move(onComplete), true));
}

// ---------------------------------------------------------------- shakes
Handle SorvelTools::Shaking(eng::Transform& target, Vector3 axes, float intensity, int nbrOfShake,
                            float totalDuration, float delay, EaseMethod _easeMethod, Callback onComplete) {
  // One number serves for all three axes, so an intensity of 0.5 is the same as passing (0.5, 0.5,
  // 0.5) to the overload below. Which axes take part is left to `axes`.
  return Start(A::Shaking(target, axes, Vector3(intensity, intensity, intensity), nbrOfShake, totalDuration, delay,
                          std::move(_easeMethod), std::move(onComplete)));
}

Handle SorvelTools::Shaking(eng::Transform& target, Vector3 axes, Vector3 intensity, int nbrOfShake,
                            float totalDuration, float delay, EaseMethod _easeMethod, Callback onComplete) {
  return Start(A::Shaking(target, axes, intensity, nbrOfShake, totalDuration, delay, std::move(_easeMethod),
                          std::move(onComplete)));
}

Handle SorvelTools::ShakingUI(eng::Transform& target, float intensity, int nbrOfShake, float totalDuration,
                              float delay, EaseMethod _easeMethod, Callback onComplete) {
  // Takes a single intensity and no axes. No component is looked up here, so this call does not
  // end in Missing.
  return Start(A::ShakingUI(target, intensity, nbrOfShake, totalDuration, delay, std::move(_easeMethod),
                            std::move(onComplete)));
}

// ---------------------------------------------------------------- UI rectangles
Handle SorvelTools::PositionUI(eng::Transform& target, Vector2 endValue, float duration, float delay,
                               EaseMethod _easeMethod, Callback onComplete) {
  auto* rect = Find<eng::RectTransform>(target);
  // Tested before anything is moved from the arguments or built. The operation takes a reference
  // to the rectangle, so a null must not get past this line.
  if (!rect) return Missing(kNotUI);
  return Start(A::PositionUI(*rect, endValue, duration, delay, std::move(_easeMethod), std::move(onComplete), false));
}

Handle SorvelTools::PositionUI(eng::Transform& target, Vector2 startValue, Vector2 endValue, float duration,
                               float delay, EaseMethod _easeMethod, Callback onComplete) {
  auto* rect = Find<eng::RectTransform>(target);
  if (!rect) return Missing(kNotUI);
  A::PositionUI op(*rect, endValue, duration, delay, std::move(_easeMethod), std::move(onComplete), false);
  // A Vector2 like the end value; the depth of the target plays no part in this call.
  op.setStartValue(startValue);
  return Start(std::move(op));
}

Handle SorvelTools::PositionAddUI(eng::Transform& target, Vector3 endValue, float duration, float delay,
                                  EaseMethod _easeMethod, Callback onComplete) {
  auto* rect = Find<eng::RectTransform>(target);
  if (!rect) return Missing(kNotUI);
  // The parameter is a Vector3 but only x and y are used: (10, 20, 5) adds (10, 20).
  return Start(A::PositionUI(*rect, endValue.xy(), duration, delay, std::move(_easeMethod), std::move(onComplete),
                             true));
}

Handle SorvelTools::EulerUI(eng::Transform& target, float endValue, float duration, DelaySeconds delay,
                            EaseMethod _easeMethod, Callback onComplete) {
  auto* rect = Find<eng::RectTransform>(target);
  if (!rect) return Missing(kNotUI);
  // The rectangle serves as proof that the object belongs to the UI; the operation itself turns
  // the transform. DelaySeconds tells this list apart from the overload that starts with two
  // angles.
  return Start(A::RotationUI(rect->transform(), endValue, duration, delay.seconds, std::move(_easeMethod),
                             std::move(onComplete), false));
}

Handle SorvelTools::EulerUI(eng::Transform& target, float startValue, float endValue, float duration, float delay,
                            EaseMethod _easeMethod, Callback onComplete) {
  auto* rect = Find<eng::RectTransform>(target);
  if (!rect) return Missing(kNotUI);
  A::RotationUI op(rect->transform(), endValue, duration, delay, std::move(_easeMethod), std::move(onComplete), false);
  // The constructor takes the end as a plain angle, but the start is set as a quaternion, so the
  // angle is placed on z by hand with x and y at 0.
  op.setStartValue(Quaternion::Euler(0, 0, startValue));
  return Start(std::move(op));
}

Handle SorvelTools::EulerAddUI(eng::Transform& target, float endValue, float duration, float delay,
                               EaseMethod _easeMethod, Callback onComplete) {
  auto* rect = Find<eng::RectTransform>(target);
  if (!rect) return Missing(kNotUI);
  // Here endValue is an angle to add, marked by the trailing true.
  return Start(A::RotationUI(rect->transform(), endValue, duration, delay, std::move(_easeMethod),
                             std::move(onComplete), true));
}

// ---------------------------------------------------------------- colours
Handle SorvelTools::OpacityMaterial(eng::Transform& target, float opacity, float duration, float delay,
                                    EaseMethod _easeMethod, Callback onComplete) {
  auto* renderer = Find<eng::MeshRenderer>(target);
  if (!renderer) return Missing(kNotMeshRenderer);
  // Red, green and blue of the end colour are fixed at this moment. If another operation is
  // changing the material's colour, this one still heads for the shade it saw here.
  const Color end = WithAlpha(renderer->material()->color(), opacity);
  return Start(A::ColorMaterial(target, end, duration, delay, std::move(_easeMethod), std::move(onComplete)));
}

Handle SorvelTools::ColorMaterial(eng::Transform& target, Color endValue, float duration, float delay,
                                  EaseMethod _easeMethod, Callback onComplete) {
  // Only a check: the operation is given the transform, not the renderer that was found.
  if (!Find<eng::MeshRenderer>(target)) return Missing(kNotMeshRenderer);
  return Start(A::ColorMaterial(target, endValue, duration, delay, std::move(_easeMethod), std::move(onComplete)));
}

Handle SorvelTools::ColorMaterial(eng::Transform& target, Color startValue, Color endValue, float totalDuration,
                                  float delay, EaseMethod _easeMethod, Callback onComplete) {
  if (!Find<eng::MeshRenderer>(target)) return Missing(kNotMeshRenderer);
  A::ColorMaterial op(target, endValue, totalDuration, delay, std::move(_easeMethod), std::move(onComplete));
  // Replaces nothing on the material yet; the value travels inside the operation until its routine
  // runs.
  op.setStartValue(startValue);
  return Start(std::move(op));
}

Handle SorvelTools::OpacityImageUI(eng::Transform& target, float opacity, float duration, float delay,
                                   EaseMethod _easeMethod, Callback onComplete) {
  // The lambda captures by reference and moves from the captures. That holds because
  // WithColorTarget calls it before returning and no more than once. It is compiled for all three
  // component types, so each of them needs a `color` member.
  return WithColorTarget(target, [&](auto& colored) {
    return Start(A::ColorImageUI(colored, WithAlpha(colored.color, opacity), duration, delay, std::move(_easeMethod),
                                 std::move(onComplete)));
  });
}

Handle SorvelTools::ColorImageUI(eng::Transform& target, Color endValue, float duration, float delay,
                                 EaseMethod _easeMethod, Callback onComplete) {
  // endValue is used whole, its alpha included; OpacityImageUI is the call that keeps the
  // component's own red, green and blue.
  return WithColorTarget(target, [&](auto& colored) {
    return Start(A::ColorImageUI(colored, endValue, duration, delay, std::move(_easeMethod), std::move(onComplete)));
  });
}

Handle SorvelTools::ColorImageUI(eng::Transform& target, Color startValue, Color endValue, float duration,
                                 float delay, EaseMethod _easeMethod, Callback onComplete) {
  return WithColorTarget(target, [&](auto& colored) {
    A::ColorImageUI op(colored, endValue, duration, delay, std::move(_easeMethod), std::move(onComplete));
    // Set inside the lambda, since the operation can only be built once the component is known.
    op.setStartValue(startValue);
    return Start(std::move(op));
  });
}

// ---------------------------------------------------------------- gradients
Handle SorvelTools::GradientImageUI(eng::Transform& target, eng::Gradient gradient, float delay, Callback onComplete,
                                    Actions::GradientUI::GradientType gradientType) {
  // Texts are not tried here, unlike in the colour calls: an object with only a text gets the
  // error. Both branches return, so the gradient and callback are moved from once.
  if (auto* image = Find<eng::Image>(target))
    return Start(A::GradientUI(*image, std::move(gradient), gradientType, delay, std::move(onComplete)));
  if (auto* sprite = Find<eng::SpriteRenderer>(target))
    return Start(A::GradientUI(*sprite, std::move(gradient), gradientType, delay, std::move(onComplete)));
  return Missing(kNotImage);
}

eng::Material* SorvelTools::GradientMaterialCreator(eng::Gradient gradient,
                                                    Actions::GradientCreator::GradientType gradientType) {
  // Runs to the end within the call. There is no target, delay or callback, and no handle to stop
  // it by.
  return A::GradientCreator(std::move(gradient), gradientType).ExecuteReturn();
}

// ---------------------------------------------------------------- fills
Handle SorvelTools::FillImageUI(eng::Transform& target, float duration, float delay, EaseMethod _easeMethod,
                                Callback onComplete) {
  // The two extra floats select the overload below, so this does not call itself. It fills from
  // empty to full.
  return FillImageUI(target, 0.0f, 1.0f, duration, delay, std::move(_easeMethod), std::move(onComplete));
}

Handle SorvelTools::FillImageUI(eng::Transform& target, float startValue, float endValue, float duration, float delay,
                                EaseMethod _easeMethod, Callback onComplete) {
  auto* image = Find<eng::Image>(target);
  if (!image) return Missing(kNotImage);
  // Both ends go through the constructor, so no setStartValue is needed. The values are passed on
  // as given, with no clamping to the range 0 to 1 here.
  return Start(
      A::FillImageUI(*image, startValue, endValue, duration, delay, std::move(_easeMethod), std::move(onComplete)));
}

// ---------------------------------------------------------------- values
Handle SorvelTools::Interp(FloatCallback callBack, float startValue, float endValue, float duration, float delay,
                           EaseMethod _easeMethod, Callback onComplete) {
  // No target is passed, so the operation cannot tell when an object used by callBack is gone.
  // Whatever callBack refers to must outlive the run, or the routine must be stopped through its
  // handle first.
  return Start(A::Interpolation(startValue, endValue, duration, delay, std::move(callBack), std::move(_easeMethod),
                                std::move(onComplete)));
}

}  // namespace SorvelLibrary::Core
