#pragma once
// Tweens of a transform's local values, built on the tween engine's float and
// 3-vector tweens. Their target is the transform, so Tween::Kill(&transform)
// stops them with the engine's own tweens of that transform.
#include "engine/tween/Tween.hpp"

namespace eng {

class TransformTweens {
 public:
  static TweenHandle LocalMove(Transform& t, Vector3 end, float duration, TweenOptions o = {});
  // The local z coordinate alone; x and y stay free for others to write.
  static TweenHandle LocalMoveZ(Transform& t, float end, float duration, TweenOptions o = {});
  // Local rotation to Euler angles (degrees), each axis turning the shorter
  // way (never more than 180 degrees). `o.relative` is ignored.
  static TweenHandle LocalRotate(Transform& t, Vector3 endEuler, float duration, TweenOptions o = {});
};

}  // namespace eng
