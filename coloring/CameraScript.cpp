/*
 * Pans the view with a one-pointer drag, reveals triggers in list order, and steps the hints
 * through to the ending, which reloads the scene. OnFirstFrame prepares the path and start
 * position that the guided path and CameraWin rely on. triggerIndex counts the reveals asked for
 * here and UIindex the hint steps, so the two advance separately. ending_ holds off PinchZoom,
 * which would otherwise work against the final zoom.
 */
#include "coloring/CameraScript.hpp"

#include <stdexcept>

#include "coloring/ColoringVocabulary.hpp"
#include "coloring/PinchZoom.hpp"
#include "coloring/ViewLimits.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/tween/Tween.hpp"

using eng::Ref;
using eng::Vector3;

CG_DEFINE_TYPE(CameraScript, eng::Behaviour, "CameraScript") {
  Singleton<CameraScript>::ReflectSingleton(b);
  b.field("zoomSpeed", &CameraScript::zoomSpeed);
  b.field("minZoom", &CameraScript::minZoom);
  b.field("maxZoom", &CameraScript::maxZoom);
  b.field("winZoomDuration", &CameraScript::winZoomDuration);
  b.field("borderSprite", &CameraScript::borderSprite);
  b.field("path1", &CameraScript::path1);
  b.field("speed", &CameraScript::speed);
  b.field("delays", &CameraScript::delays);
  b.field("checkPointsParent", &CameraScript::checkPointsParent);
  b.field("isAuto", &CameraScript::isAuto);
  b.field("hand1", &CameraScript::hand1);
  b.field("hand2", &CameraScript::hand2);
  b.field("hand3", &CameraScript::hand3);
  b.field("permaHand", &CameraScript::permaHand);
  b.field("extraHand", &CameraScript::extraHand);
  b.field("hint1", &CameraScript::hint1);
  b.field("hint2", &CameraScript::hint2);
  b.field("hint3", &CameraScript::hint3);
  b.field("allTriggers", &CameraScript::allTriggers);
  b.field("cloudAnim", &CameraScript::cloudAnim);
  b.field("objective2", &CameraScript::objective2);
  b.field("objective3", &CameraScript::objective3);
}

namespace {
eng::Camera& MainCamera() { return *Ref<eng::Camera>(eng::Camera::main()); }

eng::SceneObject& HintMark(const Ref<eng::SceneObject>& hint, int child) {
  return hint->transform().GetChild(child)->gameObject();
}

void SetTapCollider(const Ref<ColoringScript>& trigger, bool on) {
  Ref<eng::CircleCollider2D> c = trigger->GetComponent<eng::CircleCollider2D>();
  c->setEnabled(on);
}
}  // namespace

// The child order of checkPointsParent becomes the path, replacing whatever path1 held before.
// Each child needs a SpriteRenderer, which is hidden here. The guided path starts last, as it
// reads path1 and its ending flies to startPos.
void CameraScript::OnFirstFrame() {
  std::vector<Ref<eng::Transform>> list;
  for (eng::Transform* cp : checkPointsParent->children()) {
    list.emplace_back(cp);
    Ref<eng::SpriteRenderer> marker = cp->gameObject().GetComponent<eng::SpriteRenderer>();
    marker->setEnabled(false);
  }
  path1 = std::move(list);
  startPos = transform().position();
  startOrthoSize = MainCamera().orthographicSize;
  if (isAuto) StartRoutine(MoveCameraOnPath());
}

void CameraScript::OnFrame() {
  if (eng::Input::GetKeyDown("a")) {
    if (triggerIndex >= static_cast<int>(allTriggers.size())) return;
    allTriggers[static_cast<size_t>(triggerIndex)]->DoTheColoring();
    ++triggerIndex;
  }
  if (eng::Input::GetKeyDown("w")) CameraWin();
  MoveCamera();
}

void CameraScript::MoveCamera() {
  // Two fingers are a pinch (PinchZoom), not a drag: the zoom would move the
  // point under the first finger and jerk the view.
  if (coloring::FingersDown() >= 2) {
    // Lifting one finger does not resume the drag; panning waits for a new press.
    isDragging = false;
    return;
  }
  if (eng::Input::GetMouseButtonDown(0)) {
    Vector3 s = eng::Input::mousePosition();
    dragOrigin = MainCamera().ScreenToWorldPoint({s.x, s.y, 0});
    isDragging = true;
  }
  if (eng::Input::GetMouseButtonUp(0)) {
    isDragging = false;
    return;
  }
  if (isDragging) ChangePos();
}

// Shifts the camera by the gap between the grabbed world point and the one now under the pointer.
// Grabbed at x 2, pointer over x 3, camera at 0: the candidate is 2 - 3 + 0 = -1, which puts x 2
// back under the pointer.
void CameraScript::ChangePos() {
  eng::Camera& cam = MainCamera();
  Vector3 s = eng::Input::mousePosition();
  Vector3 w = cam.ScreenToWorldPoint({s.x, s.y, 0});
  Vector3 p = transform().position();
  Vector3 cand = dragOrigin - w + p;
  transform().setPosition(coloring::ClampView(cand, borderSprite->bounds(), cam.orthographicSize, cam.aspect()));
  // Measured again after the move because the clamp may have held the view back. The overshoot is
  // then forgotten, and dragging the other way moves the view at once.
  Vector3 s2 = eng::Input::mousePosition();
  dragOrigin = cam.ScreenToWorldPoint({s2.x, s2.y, 0});
}

void CameraScript::CameraWin() {
  ending_ = true;
  eng::Tween::Move(transform(), startPos, winZoomDuration);
  eng::Tween::OrthoSize(MainCamera(), 27, winZoomDuration);
}

void CameraScript::DoTheColoring() {
  if (triggerIndex < static_cast<int>(allTriggers.size())) {
    allTriggers[static_cast<size_t>(triggerIndex)]->DoTheColoring();
    ++triggerIndex;
  }
}

// Delay 3 plus duration 1 ends the slide at 4 s, the same wait ChangeHintUI makes before it shows
// the next hint.
void CameraScript::HintSlide(eng::SceneObject& hint) {
  eng::Tween::Move(hint.transform(), {0, -700, 0}, 1, {.delay = 3, .relative = true});
}

eng::Routine CameraScript::ChangeHintUI() {
  // Runs on the tapped trigger: reach this controller through a Ref so that a
  // controller destroyed during a wait ends the routine with an error, not a crash.
  Ref<CameraScript> self(this);
  auto trigger = [&](int i) -> const Ref<ColoringScript>& { return self->allTriggers.at(static_cast<size_t>(i)); };
  switch (self->UIindex) {
    case 0:
      // The marks sit at fixed child positions, 9, 10 and 11 for the three hints. The guided path
      // uses the same numbers, so reordering a hint's children breaks both.
      HintMark(self->hint1, 9).SetActive(true);
      self->HintSlide(*self->hint1);
      SetTapCollider(trigger(0), false);
      SetTapCollider(trigger(1), true);
      co_await eng::WaitSeconds{4};
      self->hint2->SetActive(true);
      self->objective2->SetActive(true);
      ++self->UIindex;
      break;
    case 1:
      HintMark(self->hint2, 10).SetActive(true);
      self->HintSlide(*self->hint2);
      SetTapCollider(trigger(1), false);
      SetTapCollider(trigger(2), true);
      co_await eng::WaitSeconds{4};
      self->hint3->SetActive(true);
      self->objective3->SetActive(true);
      ++self->UIindex;
      break;
    case 2: {
      self->ending_ = true;
      HintMark(self->hint3, 11).SetActive(true);
      self->HintSlide(*self->hint3);
      trigger(2)->setEnabled(false);  // its tap collider stays on
      co_await eng::WaitSeconds{4};
      self->CameraWin();
      co_await eng::WaitSeconds{1};
      // With UIindex at 2 this is entry 3, so the list needs at least four triggers; with fewer,
      // at() throws and the last reveal and the reload never come.
      SetTapCollider(trigger(self->UIindex + 1), true);
      if (self->allTriggers.empty()) throw std::out_of_range("CameraScript.allTriggers is empty");
      self->allTriggers.back()->DoTheColoring();
      co_await eng::WaitSeconds{8};
      self->cloudAnim->SetBool(coloring::kCanClose, true);
      co_await eng::WaitSeconds{2};
      eng::Engine& e = eng::Engine::Current();
      // The waits add up to 4 + 1 + 8 + 2 = 15 s from the start of this step to the reload.
      e.LoadScene(e.activeScene().buildIndex());
      ++self->UIindex;
      break;
    }
    default:
      ++self->UIindex;
      break;
  }
}
