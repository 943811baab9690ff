/*
 * Connects the scene's button, chest and card through events, so those parts need not know each
 * other. OnEnabled subscribes and OnDisabled removes the same handlers. A press on the card scales
 * its drag target up, and the release scales it back, counts the drop and logs the place;
 * m_bLifted keeps the two scalings paired.
 */
#include "samples/Pointers/PointersDemo.hpp"

#include <cmath>
#include <string>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Text.hpp"
#include "samples/Pointers/ChestSelect.hpp"
#include "samples/Pointers/DragAndDrop.hpp"
#include "widgets/UIButton.hpp"

CG_DEFINE_TYPE(PointersDemo, eng::Behaviour, "PointersDemo") {
  b.field("openButton", &PointersDemo::openButton);
  b.field("openLabel", &PointersDemo::openLabel);
  b.field("chest", &PointersDemo::chest);
  b.field("card", &PointersDemo::card);
  b.field("status", &PointersDemo::status);
  b.field("liftScale", &PointersDemo::liftScale);
}

void PointersDemo::OnEnabled() {
  if (openButton) openButton->OnMouseClick.Add(this, &PointersDemo::OpenClicked);
  if (card) {
    card->OnDragDown.Add(this, &PointersDemo::CardDown);
    card->OnDragUp.Add(this, &PointersDemo::CardUp);
  }
}

// Mirrors OnEnabled; without it, switching the object off and on would add the handlers a second
// time and one click would be handled twice.
void PointersDemo::OnDisabled() {
  if (openButton) openButton->OnMouseClick.Remove({this, &PointersDemo::OpenClicked});
  if (card) {
    card->OnDragDown.Remove({this, &PointersDemo::CardDown});
    card->OnDragUp.Remove({this, &PointersDemo::CardUp});
  }
}

// The chest reference is required here, while the label may be empty.
void PointersDemo::OpenClicked(UIButton* button) {
  chest->Chest();
  button->interactable = false;  // the chest opens once
  if (openLabel) openLabel->text = "Opened";
  eng::Log::Info("Chest opened");
}

void PointersDemo::CardDown() {
  eng::Transform& t = card->dragTarget->transform();
  // A second press without a release must not scale again: 1.08 would become 1.1664 and one
  // release could not undo it.
  if (!m_bLifted) t.setLocalScale(t.localScale() * liftScale);
  m_bLifted = true;
  if (status) status->text = "Dragging";
}

// Every release arrives here, also one that began off the card's drag.
void PointersDemo::CardUp() {
  eng::Transform& t = card->dragTarget->transform();
  // Divides by the factor used for the lift, so liftScale must be nonzero and stay unchanged while
  // the card is held.
  if (m_bLifted) t.setLocalScale(t.localScale() / liftScale);
  m_bLifted = false;
  ++m_iDrops;
  const eng::Vector3 p = t.position();
  if (status) status->text = "Dropped";
  eng::Log::Info("Card dropped at " + std::to_string(std::lround(p.x)) + ", " + std::to_string(std::lround(p.y)));
}
