#pragma once
// Sprite fade: a drawing sprite fades its material's "_FadeAmount" in while
// a reveal mask ("Trigger") overlaps it and out when the mask leaves.
// Sprites under a root tagged "Color" ignore the mask.
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/Behaviour.hpp"

class ObjectScript : public eng::Behaviour {
  CG_OBJECT(ObjectScript)
 public:
  void OnFirstFrame() override;
  void OnContactBegin(eng::Collider2D& other) override;
  void OnContactEnd(eng::Collider2D& other) override;

 private:
  bool Reacts(eng::Collider2D& other) const;
  void ChangeFadeAmount(float value);
  eng::Ref<eng::SpriteRenderer> renderer_;  // looked up on first use
};
