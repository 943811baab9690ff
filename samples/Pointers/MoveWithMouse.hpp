#pragma once
// Glides its object toward the world point under the pointer while the
// pointer is above a share of the screen height.
//
// The depth of the plane it moves on is its own z, a fixed `overrideZValue`,
// or (with `overrideTargetZ`) the z where a 1000-unit ray from `cameraRef`
// through the pointer hits the layer of `overrideTargetZValue`'s object; a
// miss keeps the last depth. `OnDrawGuides` draws the limit line in preview.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {
class Camera;
class SceneObject;
}  // namespace eng

class MoveWithMouse : public eng::Behaviour {
  CG_OBJECT(MoveWithMouse)
 public:
  eng::Ref<eng::Camera> cameraRef;
  float speedMove = 0;
  eng::Vector3 offset;
  float screenLimit = 0;
  bool hideIfOffLimit = false;
  eng::Ref<eng::SceneObject> objectToHide;
  bool isInScreenLimit = false;
  bool overrideZ = false;
  float overrideZValue = 0;
  bool overrideTargetZ = false;
  eng::Ref<eng::Transform> overrideTargetZValue;

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDrawGuides() override;

  // Puts the object at once under the last pointer position read, plus `offset`.
  void InstantMove();

  static constexpr float kRayLength = 1000;

 private:
  eng::Vector3 PointUnderPointer() const;
  void Glide();
  void UpdateDepth();

  eng::Vector3 m_v3MousePosition;
  int m_iUnnamedLayerLogged = -1;  // the layer whose missing name was reported
};
