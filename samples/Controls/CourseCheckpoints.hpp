#pragma once
// Sits on the racer (the walking character or the car) and counts its passes
// through the course's trigger gates, in order: each of `gates` in turn shows
// "Checkpoint k/n" on `label` for `labelSeconds` and plays `gateSound`; once
// all are passed, `finish` opens `finishPanel` with the time since the first
// frame on `timeText` and plays `finishSound`. A gate out of turn, or the
// finish before the last gate (a lap starts across it), counts nothing.
//
// The racer's own collider raises the trigger hooks on its object: a
// CharacterController, or a Rigidbody's collider on the body's object.
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Text.hpp"

class CourseCheckpoints : public eng::Behaviour {
  CG_OBJECT(CourseCheckpoints)
 public:
  std::vector<eng::Ref<eng::Collider>> gates;
  eng::Ref<eng::Collider> finish;
  eng::Ref<eng::Text> label;
  float labelSeconds = 2;
  eng::Ref<eng::SceneObject> finishPanel;
  eng::Ref<eng::Text> timeText;
  eng::Ref<eng::AudioClip> gateSound;
  eng::Ref<eng::AudioClip> finishSound;

  int passed() const { return passed_; }
  bool finished() const { return finished_; }
  float finishTime() const { return finishTime_; }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerBegin(eng::Collider& other) override;

 private:
  void Play(const eng::AudioClip* clip);

  int passed_ = 0;
  bool finished_ = false;
  float startTime_ = 0;
  float finishTime_ = 0;
  float labelUntil_ = -1;
};
