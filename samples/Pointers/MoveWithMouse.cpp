/*
 * Turns the mouse position into a world point on a plane of chosen depth and moves the object
 * toward it. OnFrame reads the mouse, lets UpdateDepth settle overrideZValue, then glides if the
 * pointer is high enough. PointUnderPointer combines the stored mouse position and depth for both
 * Glide and InstantMove, so cameraRef must be set before either runs.
 */
#include "samples/Pointers/MoveWithMouse.hpp"

#include <cmath>
#include <string>

#include "engine/assets/Project.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"

CG_DEFINE_TYPE(MoveWithMouse, eng::Behaviour, "MoveWithMouse") {
  b.field("cameraRef", &MoveWithMouse::cameraRef);
  b.field("speedMove", &MoveWithMouse::speedMove);
  b.field("offset", &MoveWithMouse::offset);
  b.field("screenLimit", &MoveWithMouse::screenLimit);
  b.field("hideIfOffLimit", &MoveWithMouse::hideIfOffLimit);
  b.field("objectToHide", &MoveWithMouse::objectToHide);
  b.field("isInScreenLimit", &MoveWithMouse::isInScreenLimit);
  b.field("overrideZ", &MoveWithMouse::overrideZ);
  b.field("overrideZValue", &MoveWithMouse::overrideZValue);
  b.field("overrideTargetZ", &MoveWithMouse::overrideTargetZ);
  b.field("overrideTargetZValue", &MoveWithMouse::overrideTargetZValue);
}

eng::Vector3 MoveWithMouse::PointUnderPointer() const {
  // The distance in z from camera to plane: a camera at z -10 and a plane at z 5 give 15. The
  // absolute value lets the camera stand on either side.
  const float depth = std::fabs(cameraRef->transform().position().z - overrideZValue);
  return cameraRef->ScreenToWorldPoint({m_v3MousePosition.x, m_v3MousePosition.y, depth}) + offset;
}

void MoveWithMouse::Glide() {
  // The share of the remaining way covered this frame: speedMove 5 at 0.02 s covers 10 percent, so
  // the object slows as it gets close. At speedMove 0 it stays put.
  const float t = speedMove * eng::Time::deltaTime();
  transform().setPosition(eng::Vector3::Lerp(transform().position(), PointUnderPointer(), t));
}

// Reads no input and updates no depth; it uses what the last OnFrame stored.
void MoveWithMouse::InstantMove() { transform().setPosition(PointUnderPointer()); }

// No pointer position has been read yet, so the first glide goes toward the
// screen's corner (0, 0).
void MoveWithMouse::OnFirstFrame() { Glide(); }

void MoveWithMouse::UpdateDepth() {
  if (!overrideTargetZ) {
    // With neither override the object's present z is the plane, read again each frame so that a z
    // set by other code is respected.
    if (!overrideZ) overrideZValue = transform().position().z;
    return;
  }
  // The ray's one layer is looked up by name: a layer without a name cannot
  // be found, so say so once instead of casting against nothing.
  const int layer = overrideTargetZValue->gameObject().layer();
  const int found = eng::Project::Current().NameToLayer(eng::Project::Current().LayerToName(layer));
  if (found < 0) {
    // Remembering the layer keeps the error from repeating each frame, while a change to another
    // unnamed layer is still reported.
    if (m_iUnnamedLayerLogged != layer)
      eng::Log::Error("MoveWithMouse on '" + gameObject().name() + "': layer " + std::to_string(layer) + " of '" +
                      overrideTargetZValue->gameObject().name() +
                      "' has no name in the project, so the depth ray has no layer to hit");
    m_iUnnamedLayerLogged = layer;
    return;
  }
  m_iUnnamedLayerLogged = -1;
  eng::RaycastHit hit;
  // The mask has a single bit set, so layer 10 becomes 1024 and objects on other layers do not
  // stop the ray.
  if (eng::Physics::Raycast(cameraRef->ScreenPointToRay(m_v3MousePosition), hit, kRayLength, 1 << found))
    overrideZValue = hit.point.z;
}

void MoveWithMouse::OnFrame() {
  // Read first, because both the depth ray and the glide use this position. The depth is updated
  // below the limit too.
  m_v3MousePosition = eng::Input::mousePosition();
  UpdateDepth();
  // Strictly above: a pointer exactly at the limit height counts as below.
  if (m_v3MousePosition.y > screenLimit * static_cast<float>(eng::Screen::height())) {
    isInScreenLimit = true;
    if (hideIfOffLimit) objectToHide->SetActive(true);
    Glide();
  } else {
    isInScreenLimit = false;
    if (hideIfOffLimit) objectToHide->SetActive(false);
  }
}

void MoveWithMouse::OnDrawGuides() {
  // A guide may be drawn before a camera has been assigned.
  if (!cameraRef) return;
  const float y = screenLimit * static_cast<float>(eng::Screen::height());
  // Just past the near plane, so no mesh hides the line.
  const float depth = cameraRef->nearClipPlane * 1.5f;
  eng::DebugDraw::Line(cameraRef->ScreenToWorldPoint({0, y, depth}),
                       cameraRef->ScreenToWorldPoint({static_cast<float>(eng::Screen::width()), y, depth}),
                       eng::Color{1, 0.8f, 0.2f, 1});
}
