/*
 * Animates the child objects from a clock kept beside the ParticleSystem on the same object.
 * OnFrame advances m_fTime while that system plays, and Place turns the elapsed share (0 to 1)
 * into a full pose. Since a pose depends on that share alone, no error builds up between frames.
 * m_bWasPlaying tells a new burst from a running one.
 */
#include "samples/Pointers/BurstSparks.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/reflect/Reflect.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

CG_DEFINE_TYPE(BurstSparks, eng::Behaviour, "BurstSparks") {
  b.field("distance", &BurstSparks::distance);
  b.field("spin", &BurstSparks::spin);
}

void BurstSparks::OnEnabled() {
  m_fTime = 0;
  m_bWasPlaying = false;
  Place(0);
}

// At t = 0.5 flight is 0.75 and the size 0.8; at t = 1 the alpha is 0, which is how Place(1) hides
// the sparks.
void BurstSparks::Place(float t) {
  const int n = transform().childCount();
  // Ease-out: fast at the start, settling at the end of the flight.
  const float flight = 1 - (1 - t) * (1 - t);
  for (int i = 0; i < n; ++i) {
    eng::Transform* child = transform().GetChild(i);
    // Odd children sit half a step further round: of 8 children, child 1 is at 67.5 degrees
    // instead of 45.
    const float angle = 2 * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.5f * static_cast<float>(i % 2)) /
                        static_cast<float>(n);
    // Alternate sparks fly a shorter way, so the ring reads as a burst.
    const float reach = distance * (i % 2 ? 0.65f : 1.0f) * flight;
    if (auto* rect = child->gameObject().GetComponent<eng::RectTransform>())
      rect->setAnchoredPosition({std::cos(angle) * reach, std::sin(angle) * reach});
    child->setLocalEulerAngles({0, 0, spin * t});
    const float size = 1.2f - 0.8f * t;
    child->setLocalScale({size, size, 1});
    // Stays opaque up to t = 1/3, then fades evenly to 0.
    if (auto* g = child->gameObject().GetComponent<eng::Graphic>()) g->color.a = std::clamp(1.5f * (1 - t), 0.0f, 1.0f);
  }
}

void BurstSparks::OnFrame() {
  auto* ps = gameObject().GetComponent<eng::ParticleSystem>();
  if (!ps || !ps->isPlaying()) {
    if (m_bWasPlaying) Place(1);
    m_bWasPlaying = false;
    return;
  }
  if (!m_bWasPlaying) m_fTime = 0;
  m_bWasPlaying = true;
  if (ps->isPaused()) return;
  // Keeps the division below from meeting a zero duration.
  const float duration = ps->duration > 0 ? ps->duration : 1;
  m_fTime += eng::Time::deltaTime();
  if (m_fTime >= duration) {
    if (ps->loop) {
      // Keeps the overshoot: at duration 2, a time of 2.1 wraps to 0.1.
      m_fTime = std::fmod(m_fTime, duration);
    } else {
      ps->Stop();
      m_bWasPlaying = false;
      Place(1);
      return;
    }
  }
  Place(m_fTime / duration);
}
