#pragma once
// A sprite mask: its sprite's alpha (above alphaCutoff) is where renderers
// that are visible inside masks show, and those visible outside do not.
#include "engine/render/Sprite.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class SpriteMask : public Behaviour {
  CG_OBJECT(SpriteMask)
 public:
  Ref<Sprite> sprite;
  float alphaCutoff = 0.2f;

  Bounds bounds() const;

  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace eng
