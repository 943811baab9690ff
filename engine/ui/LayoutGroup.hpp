#pragma once
// Lays out the active children of its object in one row, centred, left to
// right in sibling order with `spacing` pixels (canvas units) between them.
// Each child keeps its size; its anchors and anchored position are set. The
// canvas layout runs it before it lays out the children.
#include "engine/scene/Component.hpp"

namespace eng {

class HorizontalLayoutGroup : public Component {
  CG_OBJECT(HorizontalLayoutGroup)
 public:
  float spacing = 0;
  void Arrange();
};

}  // namespace eng
