#pragma once
// Glue of the pointer movers scene: the Open button opens the chest, and the
// dragged card lifts (scales up) while held and reports where it was dropped.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

class UIButton;
class ChestSelect;
class DragAndDrop;
namespace eng {
class Text;
}

class PointersDemo : public eng::Behaviour {
  CG_OBJECT(PointersDemo)
 public:
  eng::Ref<UIButton> openButton;
  eng::Ref<eng::Text> openLabel;  // optional: reads "Opened" once the chest is open
  eng::Ref<ChestSelect> chest;
  eng::Ref<DragAndDrop> card;
  eng::Ref<eng::Text> status;     // optional: what the card did last
  float liftScale = 1.08f;

  void OnEnabled() override;
  void OnDisabled() override;

  int dropCount() const { return m_iDrops; }

 private:
  void OpenClicked(UIButton* button);
  void CardDown();
  void CardUp();
  int m_iDrops = 0;
  bool m_bLifted = false;
};
