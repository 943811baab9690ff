/*
 * Turns trigger entries on the racer into ordered progress and a finish time. passed_ is both the
 * number of gates taken and the index of the next one, so a single collider can advance the count
 * at any moment. OnFirstFrame stores the start time, OnTriggerBegin does the scoring and sets the
 * label's hide time, and OnFrame polls that time. Once finished_ is set, later triggers change
 * nothing.
 */
#include "samples/Controls/CourseCheckpoints.hpp"

#include <cstdio>

#include "engine/audio/AudioSource.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Time.hpp"

CG_DEFINE_TYPE(CourseCheckpoints, eng::Behaviour, "CourseCheckpoints") {
  b.field("gates", &CourseCheckpoints::gates);
  b.field("finish", &CourseCheckpoints::finish);
  b.field("label", &CourseCheckpoints::label);
  b.field("labelSeconds", &CourseCheckpoints::labelSeconds);
  b.field("finishPanel", &CourseCheckpoints::finishPanel);
  b.field("timeText", &CourseCheckpoints::timeText);
  b.field("gateSound", &CourseCheckpoints::gateSound);
  b.field("finishSound", &CourseCheckpoints::finishSound);
}

namespace {
void Show(eng::Text* text, bool on) {
  if (text) text->gameObject().SetActive(on);
}
}  // namespace

void CourseCheckpoints::OnCreate() {
  // The designer may tune the source (volume); the sounds need one either way.
  if (!GetComponent<eng::AudioSource>()) gameObject().AddComponent<eng::AudioSource>();
  Show(label.get(), false);
  if (finishPanel) finishPanel->SetActive(false);
}

void CourseCheckpoints::OnFirstFrame() { startTime_ = eng::Time::time(); }

void CourseCheckpoints::OnFrame() {
  // A negative labelUntil_ means no hide is pending. A gate taken while the label still shows
  // overwrites the time, so the label stays up for the full span again.
  if (labelUntil_ >= 0 && eng::Time::time() >= labelUntil_) {
    labelUntil_ = -1;
    Show(label.get(), false);
  }
}

void CourseCheckpoints::OnTriggerBegin(eng::Collider& other) {
  if (finished_) return;
  const int n = static_cast<int>(gates.size());
  // The bound test must come first, as passed_ equals n after the last gate. With 3 gates the
  // index runs 0, 1, 2; at 3 only the finish can match. With no gates the finish counts at once.
  if (passed_ < n && gates[static_cast<size_t>(passed_)].get() == &other) {
    ++passed_;
    if (label) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "Checkpoint %d/%d", passed_, n);
      label->text = buf;
      Show(label.get(), true);
      labelUntil_ = eng::Time::time() + labelSeconds;
    }
    Play(gateSound.get());
  } else if (passed_ == n && finish && finish.get() == &other) {
    finished_ = true;
    finishTime_ = eng::Time::time() - startTime_;
    labelUntil_ = -1;
    Show(label.get(), false);
    if (timeText) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "Time %.1f s", static_cast<double>(finishTime_));
      timeText->text = buf;
    }
    if (finishPanel) finishPanel->SetActive(true);
    Play(finishSound.get());
  }
}

void CourseCheckpoints::Play(const eng::AudioClip* clip) {
  auto* source = GetComponent<eng::AudioSource>();
  if (clip && source) source->PlayOneShot(clip);
}
