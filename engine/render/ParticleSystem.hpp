#pragma once
// A particle system as far as game code sees it: whether it plays.
// Nothing is simulated.
#include "engine/scene/Behaviour.hpp"

namespace eng {

class ParticleSystem : public Behaviour {
  CG_OBJECT(ParticleSystem)
 public:
  bool playOnAwake = true;
  bool loop = true;
  float duration = 5;

  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  void Play() { playing_ = true, paused_ = false, played_ = true; }
  void Pause() { paused_ = playing_; }
  void Stop() { playing_ = false, paused_ = false; }
  void Clear() {}

  void OnEnabled() override {
    if (playOnAwake && !played_) Play();
  }

 private:
  bool playing_ = false, paused_ = false, played_ = false;
};

}  // namespace eng
