#pragma once
// The look of a UI particle burst: while the ParticleSystem on the same object
// plays, its child images fly out from the centre on evenly spread rays,
// shrinking and fading over the system's duration. A system that does not
// loop stops at the end and hides its sparks; switching the object on again
// (or Play()) starts a new burst.
#include <vector>

#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

class BurstSparks : public eng::Behaviour {
  CG_OBJECT(BurstSparks)
 public:
  float distance = 220;  // canvas units a spark travels
  float spin = 180;      // degrees a spark turns over the burst

  void OnEnabled() override;
  void OnFrame() override;

 private:
  void Place(float t);
  float m_fTime = 0;
  bool m_bWasPlaying = false;
};
