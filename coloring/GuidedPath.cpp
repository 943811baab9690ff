// The guided path: the camera controller's self-playing routine.
#include <string>

#include "coloring/CameraScript.hpp"
#include "engine/render/Camera.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/tween/Tween.hpp"

using eng::Ref;

namespace {
eng::Camera& MainCamera() { return *Ref<eng::Camera>(eng::Camera::main()); }
}  // namespace

// Visits the checkpoints in order, pausing at 2, 5 and 7 to zoom in, reveal and zoom out again.
// Index 8 runs the ending instead of a move, so path1 needs nine entries to get there; a shorter
// path just stops.
eng::Routine CameraScript::MoveCameraOnPath() {
  Ref<CameraScript> self(this);
  co_await eng::WaitSeconds{1.5f};
  self->hint1->SetActive(true);
  co_await eng::WaitSeconds{1.5f};
  int index = 0;
  float currentOrthoSize = 0;
  for (;;) {
    if (index >= static_cast<int>(self->path1.size())) co_return;
    if (index == 8) {
      self->ending_ = true;
      self->CameraWin();
      co_await eng::WaitSeconds{1};
      self->DoTheColoring();
      co_return;
    }
    const size_t i = static_cast<size_t>(index);
    eng::Log::Info(std::to_string(index));
    // The speed entry is passed as the tween's duration, so a larger value moves slower. The next
    // step waits for the delays entry, not for the move to finish.
    eng::Tween::Move(self->transform(), self->path1[i]->position(), self->speed.at(i), {.ease = eng::Ease::OutFlash});
    co_await eng::WaitSeconds{self->delays.at(i)};
    if (index != 2 && index != 5 && index != 7) {
      ++index;
      continue;
    }
    // Saved before zooming in, for the way back out.
    currentOrthoSize = MainCamera().orthographicSize;
    co_await eng::WaitSeconds{1};
    eng::Tween::OrthoSize(MainCamera(), 3, 1.5f);
    co_await eng::WaitSeconds{2.5f};
    eng::SceneObject* hand = nullptr;
    Ref<eng::SceneObject> hint;
    int mark = 0;
    if (index == 2) hand = self->hand1.get(), hint = self->hint1, mark = 9;
    if (index == 5) hand = self->hand2.get(), hint = self->hint2, mark = 10;
    if (index == 7) hand = self->extraHand.get(), hint = self->hint3, mark = 11;
    Ref<eng::SceneObject>(hand)->SetActive(true);
    hint->transform().GetChild(mark)->gameObject().SetActive(true);
    self->HintSlide(*hint);
    co_await eng::WaitSeconds{0.5f};
    self->DoTheColoring();
    // With the 0.5 s before the reveal this makes 4.5 s, enough for HintSlide's 3 s delay and 1 s
    // move to end before the zoom-out.
    co_await eng::WaitSeconds{4};
    eng::Tween::OrthoSize(MainCamera(), currentOrthoSize, 1.5f);
    if (index == 5) self->hint3->SetActive(true);
    if (index == 2) self->hint2->SetActive(true);
    co_await eng::WaitSeconds{2};
    ++index;
  }
}
