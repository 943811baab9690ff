#pragma once
// Places its object at an offset from `target` and turns it toward
// `targetLookAt` (plus `offsetRotation`) or copies the target's rotation.
#include "engine/reflect/EnumNames.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"

class TransformFollower : public eng::Behaviour {
  CG_OBJECT(TransformFollower)
 public:
  enum class Space { World = 0, Self = 1 };

  void Refresh();
  void OnFrame() override { Refresh(); }

  eng::Ref<eng::Transform> target;
  eng::Ref<eng::Transform> targetLookAt;
  eng::Vector3 offsetPosition;
  eng::Vector3 offsetRotation;
  Space offsetPositionSpace = Space::Self;
  bool lookAt = true;
};

// Scene files may name the values.
CG_ENUM_NAMES(TransformFollower::Space, {"World", TransformFollower::Space::World}, {"Self", TransformFollower::Space::Self});
