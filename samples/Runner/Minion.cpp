/*
 * Projects target onto the path on every frame and aligns this object with the path there. The
 * road test measures in this object's space, so its answer depends on the pose set by the latest
 * OnFrame.
 */
#include "samples/Runner/Minion.hpp"

#include <cmath>

#include "engine/math/Quaternion.hpp"
#include "engine/reflect/Reflect.hpp"

using SorvelLibrary::Tools::Paths::EndOfPathInstruction;

CG_DEFINE_TYPE(Minion, eng::Behaviour, "Minion") {
  b.field("pathCreator", &Minion::pathCreator);
  b.field("target", &Minion::target);
}

bool Minion::ItsOutOfTheRoad(eng::Transform& _target) { return ItsOutOfTheRoad(_target.position()); }

bool Minion::ItsOutOfTheRoad(eng::Vector3 _position) {
  m_v3RelativePositionFromMinion = transform().InverseTransformPoint(_position);
  // The width counts to each side, so 9 is still on the road and 9.1 is off it.
  return m_v3RelativePositionFromMinion.x > m_fWidthRoad || m_v3RelativePositionFromMinion.x < -m_fWidthRoad;
}

void Minion::OnFrame() {
  transform().setPosition(pathCreator->GetClosestPointOnPath(target->position()));
  // Measured from the position just set, so the rotation belongs to that same path point.
  float d = pathCreator->GetClosestDistanceAlongPath(transform().position());
  eng::Vector3 e = pathCreator->GetRotationAtDistance(d, EndOfPathInstruction::Loop).eulerAngles();
  auto wrap = [](float a) {
    // fmod keeps the sign, so -30 stays -30 and needs the added turn to become 330; 370 becomes
    // 10.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
  };
  transform().setRotation(eng::Quaternion::Euler(wrap(e.x), wrap(e.y), 0));
}
