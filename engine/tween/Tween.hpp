#pragma once
// The tween engine: floats through a getter and a setter, world positions,
// local scales and orthographic sizes, with eases, delays, relative end
// values and snapping.
//
//   Tween::To<&Get, &Set>(obj, 1.0f, 2.0f, {.ease = Ease::InOutSine});
//   Tween::Move(transform, target, 1.5f);
//   Tween::Kill(obj);
//
// Rules:
// - Tweens update once per frame (the engine's tween phase), in creation order,
//   in scaled time. Several tweens may write the same value: the last one
//   created writes last and so wins that frame.
// - The getter is read once, when the tween starts (after its delay); the end
//   value is written exactly on the tween's last update, which ends it.
// - A tween on a target ends silently once the target is destroyed.
// - A tween created in a frame gets its first update in that frame's tween
//   phase (at elapsed 0); a duration of 0 jumps to the end at that update.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/math/Vector.hpp"
#include "engine/scene/Object.hpp"
#include "engine/tween/Ease.hpp"

namespace eng {

class Transform;
class Camera;
class TweenSystem;

struct TweenOptions {
  Ease ease = Ease::OutQuad;
  float delay = 0;
  bool relative = false;  // the end value is added to the start value
  bool snapping = false;  // values are rounded to whole numbers
};

// Handle to a tween; stays valid (and harmless) after the tween ends, like
// routine handles: a slot and the generation the slot had.
struct TweenHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no tween
  explicit operator bool() const { return generation != 0; }
  bool operator==(const TweenHandle&) const = default;
};

class Tween {
 public:
  using Getter = float (*)(void* ctx);
  using Setter = void (*)(void* ctx, float value);
  using Getter3 = Vector3 (*)(void* ctx);
  using Setter3 = void (*)(void* ctx, Vector3 value);

  // A float through plain functions of a context (no target: it runs until
  // done or killed by Kill(ctx) or its handle; ctx must outlive it).
  static TweenHandle To(Getter get, Setter set, void* ctx, float end, float duration, TweenOptions o = {});

  // A float of a target object: Get(T&) -> float and Set(T&, float), free
  // functions, captureless lambdas or member functions.
  template <auto Get, auto Set, class T>
  static TweenHandle To(T& target, float end, float duration, TweenOptions o = {}) {
    static_assert(std::is_base_of_v<Object, T>, "tween targets are engine objects");
    return ToTarget(&Thunk<T, Get, Set>::get, &Thunk<T, Get, Set>::set, static_cast<Object&>(target), end, duration, o);
  }
  // A 3-vector of a target object: Get(T&) -> Vector3, Set(T&, Vector3).
  template <auto Get, auto Set, class T>
  static TweenHandle To3(T& target, Vector3 end, float duration, TweenOptions o = {}) {
    static_assert(std::is_base_of_v<Object, T>, "tween targets are engine objects");
    return ToTarget3(&Thunk3<T, Get, Set>::get, &Thunk3<T, Get, Set>::set, static_cast<Object&>(target), end, duration,
                     o);
  }

  // World position of a transform.
  static TweenHandle Move(Transform& t, Vector3 end, float duration, TweenOptions o = {});
  // Local scale of a transform.
  static TweenHandle Scale(Transform& t, Vector3 end, float duration, TweenOptions o = {});
  // Orthographic size of a camera.
  static TweenHandle OrthoSize(Camera& c, float end, float duration, TweenOptions o = {});

  // Stops every tween of a target object, or of a plain context; returns how many.
  static int Kill(const Object* target) { return Kill(static_cast<const void*>(target)); }
  static int Kill(const void* target);
  static bool Kill(TweenHandle h);
  static bool IsActive(TweenHandle h);
  static size_t ActiveCount();

  // Engine-facing entry points for the templates above.
  static TweenHandle ToTarget(Getter get, Setter set, Object& target, float end, float duration, TweenOptions o);
  static TweenHandle ToTarget3(Getter3 get, Setter3 set, Object& target, Vector3 end, float duration, TweenOptions o);

 private:
  template <class T, auto Get, auto Set>
  struct Thunk {
    static float get(void* o) {
      return static_cast<float>(std::invoke(Get, *static_cast<T*>(static_cast<Object*>(o))));
    }
    static void set(void* o, float v) { std::invoke(Set, *static_cast<T*>(static_cast<Object*>(o)), v); }
  };
  template <class T, auto Get, auto Set>
  struct Thunk3 {
    static Vector3 get(void* o) { return std::invoke(Get, *static_cast<T*>(static_cast<Object*>(o))); }
    static void set(void* o, Vector3 v) { std::invoke(Set, *static_cast<T*>(static_cast<Object*>(o)), v); }
  };
};

}  // namespace eng
