#pragma once
// The coloring camera: drag to pan inside the border sprite, reveal triggers
// in play order, the hint progression after each tap and the ending; with
// isAuto set, the guided path plays the scene by itself.
#include <vector>

#include "coloring/RevealTriggers.hpp"
#include "core/Singleton.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/math/Vector.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Routine.hpp"

class CameraScript : public Singleton<CameraScript> {
  CG_OBJECT(CameraScript)

  eng::Vector3 dragOrigin;
  bool isDragging = false;

 public:
  float zoomSpeed = 1;
  float minZoom = 1;
  float maxZoom = 10;
  float winZoomDuration = 1;
  eng::Ref<eng::SpriteRenderer> borderSprite;

 private:
  eng::Vector3 startPos;
  float startOrthoSize = 0;
  int triggerIndex = 0;

 public:
  std::vector<eng::Ref<eng::Transform>> path1;
  std::vector<float> speed;
  std::vector<float> delays;
  eng::Ref<eng::Transform> checkPointsParent;
  bool isAuto = false;
  eng::Ref<eng::SceneObject> hand1, hand2, hand3, permaHand, extraHand;
  eng::Ref<eng::SceneObject> hint1, hint2, hint3;
  std::vector<eng::Ref<ColoringScript>> allTriggers;
  eng::Ref<eng::Animator> cloudAnim;
  eng::Ref<eng::SceneObject> objective2, objective3;

 private:
  int UIindex = 0;
  bool ending_ = false;  // from the last tap (the guided path: its last step) on
  float initialTouchDistance = 0, initialOrthographicSize = 0;

 public:
  // Flies back to the start position while zooming out to size 27.
  void CameraWin();
  // The hint progression after a tap; started on the tapped trigger.
  eng::Routine ChangeHintUI();

  void OnFirstFrame() override;
  void OnFrame() override;

  // Read-only views for tools and tests.
  int currentTriggerIndex() const { return triggerIndex; }
  int currentUIIndex() const { return UIindex; }
  bool dragging() const { return isDragging; }
  bool endingRuns() const { return ending_; }
  eng::Vector3 startPosition() const { return startPos; }

 private:
  eng::Routine MoveCameraOnPath();
  void DoTheColoring();
  void MoveCamera();
  void ChangePos();
  void HintSlide(eng::SceneObject& hint);
};
