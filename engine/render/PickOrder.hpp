#pragma once
// How a pick under a point ranks scene objects, topmost first, by what they
// draw: an object with no enabled SpriteRenderer (an invisible tap area laid
// over the picture) first, then the higher sorting layer (project order),
// then the higher sorting order. Objects equal here are told apart by the
// caller (the 2D world: the nearest centre).
#include <compare>

namespace eng {

class SceneObject;

struct PickOrder {
  bool drawn = false;
  int layer = 0;
  int order = 0;

  static PickOrder Of(const SceneObject& o);
  // Less is nearer the top.
  friend std::strong_ordering operator<=>(const PickOrder& a, const PickOrder& b) {
    if (a.drawn != b.drawn) return a.drawn ? std::strong_ordering::greater : std::strong_ordering::less;
    if (a.layer != b.layer) return b.layer <=> a.layer;
    return b.order <=> a.order;
  }
  friend bool operator==(const PickOrder&, const PickOrder&) = default;
};

}  // namespace eng
