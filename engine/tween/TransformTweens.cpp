#include "engine/tween/TransformTweens.hpp"

#include "engine/math/MathUtil.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

namespace {
Vector3 GetLocalPosition(Transform& t) { return t.localPosition(); }
void SetLocalPosition(Transform& t, Vector3 v) { t.setLocalPosition(v); }
float GetLocalZ(Transform& t) { return t.localPosition().z; }
void SetLocalZ(Transform& t, float z) {
  Vector3 p = t.localPosition();
  p.z = z;
  t.setLocalPosition(p);
}
Vector3 GetLocalEuler(Transform& t) { return t.localEulerAngles(); }
void SetLocalEuler(Transform& t, Vector3 e) { t.setLocalEulerAngles(e); }
}  // namespace

TweenHandle TransformTweens::LocalMove(Transform& t, Vector3 end, float duration, TweenOptions o) {
  return Tween::To3<&GetLocalPosition, &SetLocalPosition>(t, end, duration, o);
}

TweenHandle TransformTweens::LocalMoveZ(Transform& t, float end, float duration, TweenOptions o) {
  return Tween::To<&GetLocalZ, &SetLocalZ>(t, end, duration, o);
}

TweenHandle TransformTweens::LocalRotate(Transform& t, Vector3 endEuler, float duration, TweenOptions o) {
  // The start is read again when the tween starts, in the same decomposition,
  // so an end a shortest step away from today's angles keeps that step.
  Vector3 from = t.localEulerAngles();
  Vector3 end{from.x + math::DeltaAngle(from.x, endEuler.x), from.y + math::DeltaAngle(from.y, endEuler.y),
              from.z + math::DeltaAngle(from.z, endEuler.z)};
  o.relative = false;
  return Tween::To3<&GetLocalEuler, &SetLocalEuler>(t, end, duration, o);
}

}  // namespace eng
