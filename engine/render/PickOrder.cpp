/*
 * Builds an object's pick rank from its enabled SpriteRenderer; without one the default rank
 * stays, which sorts nearest the top.
 */
#include "engine/render/PickOrder.hpp"

#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

PickOrder PickOrder::Of(const SceneObject& o) {
  PickOrder k;
  if (auto* sr = o.GetComponent<SpriteRenderer>(); sr && sr->enabled()) {
    k.drawn = true;
    k.layer = sr->sortingLayerIndex();
    k.order = sr->sortingOrder;
  }
  return k;
}

}  // namespace eng
