#pragma once
// The inspector's debug view: a camera of its own that the renderer draws in
// place of the game's cameras while it is on. It lives in a scene of its own
// with no events, so it is in no camera list, no hierarchy and no saved file,
// and the game's cameras are never touched: off, the game's view is exactly
// as it was. ImGui- and GL-free.
#include <memory>

#include "engine/math/Vector.hpp"

namespace eng {
class Camera;
class Engine;
class Scene;
}  // namespace eng

namespace eng::inspector {

// One frame of the player's hands over the view.
struct DebugHands {
  Vector2 pointer;      // where the mouse is (pixels, bottom-left origin)
  Vector2 drag;         // its move since the last frame, in pixels
  bool look = false;    // the right button held: look around (3D) or pan (2D)
  bool pan = false;     // the middle button held: pan
  float wheel = 0;      // notches, positive away from the player
  Vector3 move;         // keys held (WASD, QE): x right, y up, z forward, each -1..1
  float dt = 0;         // real seconds
};

class DebugCamera {
 public:
  DebugCamera();
  ~DebugCamera();
  DebugCamera(const DebugCamera&) = delete;
  DebugCamera& operator=(const DebugCamera&) = delete;

  bool on() const { return on_; }
  // On: starts from the game's main camera (its place, rotation, projection and
  // background), so the first frame looks as the game's; the renderer draws it.
  void SetOn(Engine& e, bool on);
  Camera& camera() { return *camera_; }
  // Pan and zoom for an orthographic view, free flight for a perspective one.
  void Update(const DebugHands& h);
  // Units per second of flight; the wheel with the right button held changes it.
  float speed() const { return speed_; }

 private:
  std::unique_ptr<Scene> scene_;
  Camera* camera_ = nullptr;
  bool on_ = false;
  float speed_ = 5;
  float yaw_ = 0, pitch_ = 0;
};

}  // namespace eng::inspector
