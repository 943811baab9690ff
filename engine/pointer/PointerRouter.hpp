#pragma once
// Where the primary pointer goes: the UI first, then the world.
//
// Input phase: the UI event system gets the pointer (down, up, click to the
// receiver of the topmost raycast-target graphic). Taps phase: a press this
// frame that no UI receiver took is a tap on the world: the 2D tap target
// under the point (Physics2DWorld::TapTarget: trigger colliders included,
// ranked by engine/render's PickOrder, only objects with a tap hook compete),
// else the nearest 3D collider along the main camera's ray through the point
// whose object has a tap hook. The object's enabled behaviours get OnTapped.
//
// Every engine makes its router when it is built (Engine::AddStartingSystem);
// it makes no other system, so a scene without canvases or colliders costs
// it a lookup per phase.
#include "engine/math/Vector.hpp"
#include "engine/runtime/Engine.hpp"

namespace eng {

class SceneObject;
class Collider2D;
class Collider;

struct PointerTarget {
  enum class Via { None, UI, World2D, World3D, Sprite, Mesh };
  Via via = Via::None;
  SceneObject* object = nullptr;  // the UI receiver, or the collider's object
  Collider2D* collider2D = nullptr;
  Collider* collider3D = nullptr;
  explicit operator bool() const { return object != nullptr; }
};

class PointerRouter : public EngineSystem {
 public:
  // Which object a tap at this screen point (pixels, bottom-left origin)
  // would reach now: the UI receiver there, else the 2D tap target, else the
  // 3D one. Makes no system.
  static PointerTarget TapReceiverAt(Engine& e, Vector2 screen);
  // The world half of that (no UI).
  static PointerTarget WorldTapAt(Engine& e, Vector2 screen);
  // Inspect mode: the object drawn at this point, whether or not it takes
  // taps: the topmost UI rectangle (canvases in draw order, tree order within),
  // else the topmost sprite by its bounds (sorting layer and order), else the
  // nearest 3D renderer whose bounds the main camera's ray meets.
  static PointerTarget InspectAt(Engine& e, Vector2 screen);

  void OnInput(Engine& e) override;
  void OnTaps(Engine& e) override;
  int order() const override { return 10; }  // after the input system

 private:
  bool uiTookPress_ = false;
};

}  // namespace eng
