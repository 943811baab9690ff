#pragma once
// The UI pointer event system: finds the UI element under each pointer (the
// primary one, and every other finger) and sends it pointer down, up and click
// (Behaviour::OnPointerDown/Up/Click). Each pointer keeps its own press, so a
// finger holding a joystick does not swallow another finger's tap on a button.
// engine/pointer's router feeds it each frame, before any world tap.
//
// The receiver of an event is the nearest object, from the hit graphic upward,
// that carries a behaviour other than a plain graphic or canvas (a Button, a
// game behaviour). A click goes to the receiver of the down when the release
// happens over it too.
#include <vector>

#include "engine/math/Vector.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/ui/PointerEventData.hpp"

namespace eng {

class Graphic;

class UIEventSystem : public EngineSystem {
 public:
  // Graphics under a screen point (pixels, bottom-left origin), topmost first.
  static std::vector<Graphic*> RaycastAll(Engine& e, Vector2 screen);
  // True when a UI raycast target lies under the point.
  static bool IsPointerOverUI(Engine& e, Vector2 screen);
  // The object that would take a pointer down at the point (see above), or null.
  static SceneObject* ReceiverAt(Engine& e, Vector2 screen);

  // Feeds the pointer state of this frame (the pointer router passes the
  // input system's primary pointer as id -1 and every other finger by its id;
  // tests may call it directly). True when a down went to a receiver.
  bool Process(Engine& e, Vector2 position, bool down, bool up) { return Process(e, -1, position, down, up); }
  bool Process(Engine& e, int pointerId, Vector2 position, bool down, bool up);
  // Ends the presses of fingers other than the primary pointer that are not in
  // `live` (a finger dropped without lifting: focus lost, input reset).
  void ReleaseFingersNotIn(Engine& e, const std::vector<int>& live);

  void OnDraw(Engine& e) override;  // lays out the canvases before drawing
  int order() const override { return 10; }
  void OnSceneUnloading(Engine&, Scene&) override;

  // The primary pointer's event data.
  const PointerEventData& current() const { return pointers_.front().data; }

 private:
  struct Pointer {
    int id = -1;
    PointerEventData data;
    bool pressed = false;
    Vector2 last{};
  };
  Pointer& PointerOf(int id);
  std::vector<Pointer> pointers_{1};  // [0] is the primary pointer; fingers join on their down
};

// Lays out every canvas (parents first). Runs before hit tests and drawing.
void LayoutAllCanvases(Engine& e);

}  // namespace eng
