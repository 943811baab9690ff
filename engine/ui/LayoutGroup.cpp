/*
 * Places the children in two passes, first summing widths and then writing anchors and positions.
 */
#include "engine/ui/LayoutGroup.hpp"

#include <vector>

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

CG_DEFINE_TYPE(HorizontalLayoutGroup, Component, "HorizontalLayoutGroup") { b.field("spacing", &HorizontalLayoutGroup::spacing); }

void HorizontalLayoutGroup::Arrange() {
  std::vector<RectTransform*> row;
  for (Transform* c : transform().children()) {
    SceneObject& o = c->gameObject();
    if (!o.activeSelf() || c->destroyPending()) continue;
    if (auto* rt = o.GetComponent<RectTransform>()) row.push_back(rt);
  }
  if (row.empty()) return;
  float total = spacing * static_cast<float>(row.size() - 1);
  for (RectTransform* rt : row) total += rt->sizeDelta.x;
  // Widths 100 and 50 with spacing 10 total 160, so x starts at -80 and centred pivots land at -30
  // and 55.
  float x = -total * 0.5f;
  for (RectTransform* rt : row) {
    // Must precede setAnchoredPosition, which reads the anchors at once to place the Transform.
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->setAnchoredPosition({x + rt->sizeDelta.x * rt->pivot.x, 0});
    x += rt->sizeDelta.x + spacing;
  }
}

}  // namespace eng
