/*
 * Moves a free camera from one frame's mouse and key input. Switching it on copies the pose and
 * projection of a game camera, works out pitch and yaw from that rotation and gives the camera to
 * RenderRegistry as the view override; switching it off gives null instead. Update then pans and
 * zooms an orthographic view, or turns, pans, dollies and flies a perspective one. Pitch, yaw and
 * speed last between updates, and the rotation is rebuilt from the two angles at each look.
 */
#include "engine/inspector/DebugCamera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng::inspector {

namespace {
// A drag of 100 pixels turns the view by 20 degrees.
constexpr float kDegreesPerPixel = 0.2f;
constexpr float kZoomPerNotch = 0.9f;  // an orthographic size's factor per notch away from the player
}  // namespace

DebugCamera::DebugCamera() : scene_(std::make_unique<Scene>("inspector debug view", -1)) {
  auto* o = new SceneObject("Debug Camera");
  o->setHideFlags(HideFlags::HideAndDontSave);
  scene_->adopt(o);
  scene_->addRoot(o);
  camera_ = o->AddComponent<Camera>();  // no events: never enabled, so in no camera list
}

DebugCamera::~DebugCamera() = default;

void DebugCamera::SetOn(Engine& e, bool on) {
  RenderRegistry& reg = e.System<RenderRegistry>();
  // Only the change from off to on copies the game's view, so a second call with true leaves the
  // camera where the player has flown it.
  if (on && !on_) {
    Transform& t = camera_->transform();
    const Camera* game = Camera::main();
    // Without a main camera the first active and enabled one in the registry is used; the test of
    // game in the loop condition stops at that first hit.
    for (size_t i = 0; !game && i < reg.cameras().size(); ++i)
      if (reg.cameras()[i]->isActiveAndEnabled()) game = reg.cameras()[i];
    if (game) {
      t.setPosition(game->transform().position());
      t.setRotation(game->transform().rotation());
      camera_->orthographic = game->orthographic;
      camera_->orthographicSize = game->orthographicSize;
      camera_->fieldOfView = game->fieldOfView;
      camera_->nearClipPlane = game->nearClipPlane;
      camera_->farClipPlane = game->farClipPlane;
      camera_->backgroundColor = game->backgroundColor;
      camera_->cullingMask = game->cullingMask;
      camera_->rect = game->rect;
    } else {
      t.setPosition({0, 0, -10});
      t.setRotation(Quaternion::identity());
    }
    const Vector3 euler = t.rotation().eulerAngles();
    // Brings pitch into the signed range that Update clamps: 350 becomes -10. Left at 350, the
    // first look would snap to the limit of 89.
    pitch_ = euler.x > 180 ? euler.x - 360 : euler.x;
    yaw_ = euler.y;
  }
  on_ = on;
  reg.setViewOverride(on ? camera_ : nullptr);
}

void DebugCamera::Update(const DebugHands& h) {
  Transform& t = camera_->transform();
  const float screenH = static_cast<float>(std::max(1, Screen::height()));
  if (camera_->orthographic) {
    // The picture follows the hand: a drag moves the camera the other way.
    if (h.look || h.pan) {
      // The view is twice the orthographic size high: size 5 on a 1000-pixel screen gives 0.01
      // units per pixel, so the picture keeps pace with the mouse.
      const float unitsPerPixel = 2 * camera_->orthographicSize / screenH;
      t.setPosition(t.position() - (t.right() * h.drag.x + t.up() * h.drag.y) * unitsPerPixel);
    }
    if (h.wheel != 0) {
      // The point under the mouse stays where it is.
      const Vector3 before = camera_->ScreenToWorldPoint({h.pointer.x, h.pointer.y, 0});
      // Two notches away from the player scale the size by 0.81. The lower limit keeps it above
      // zero, where the view would have no extent.
      camera_->orthographicSize =
          std::clamp(camera_->orthographicSize * std::pow(kZoomPerNotch, h.wheel), 0.01f, 1e5f);
      const Vector3 after = camera_->ScreenToWorldPoint({h.pointer.x, h.pointer.y, 0});
      t.setPosition(t.position() + (before - after));
    }
    return;
  }
  if (h.look) {
    yaw_ += h.drag.x * kDegreesPerPixel;
    // Stopping short of 90 degrees keeps the view from tipping over the vertical.
    pitch_ = std::clamp(pitch_ - h.drag.y * kDegreesPerPixel, -89.0f, 89.0f);
    t.setRotation(Quaternion::Euler(pitch_, yaw_, 0));
  }
  if (h.pan) {
    // Perspective has no single pixel-to-world scale, so panning follows the flight speed: at
    // speed 5 a pixel is 0.05 units.
    const float unitsPerPixel = speed_ * 0.01f;
    t.setPosition(t.position() - (t.right() * h.drag.x + t.up() * h.drag.y) * unitsPerPixel);
  }
  if (h.wheel != 0) {
    // While looking, a notch multiplies the speed by 1.25, so 5 becomes 6.25; otherwise a notch at
    // speed 5 moves 1.25 units along the view.
    if (h.look)
      speed_ = std::clamp(speed_ * std::pow(1.25f, h.wheel), 0.05f, 1000.0f);
    else
      t.setPosition(t.position() + t.forward() * (h.wheel * speed_ * 0.25f));  // a dolly
  }
  // Up is the world's, not the camera's, so rising stays vertical however the view is tilted.
  if (h.look && (h.move.x != 0 || h.move.y != 0 || h.move.z != 0))
    t.setPosition(t.position() + (t.right() * h.move.x + Vector3::up() * h.move.y + t.forward() * h.move.z) *
                                     (speed_ * h.dt));
}

}  // namespace eng::inspector
