#pragma once
// The haptics switch button: shows the switch's state and flips it on click.
#include "engine/render/Sprite.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"

class TogVib : public eng::Behaviour {
  CG_OBJECT(TogVib)
 public:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnButtonPress();
  void UpdateButton();

 private:
  eng::Ref<eng::Image> m_ButtonSprite;
  eng::Ref<eng::Button> m_Button;
  eng::Ref<eng::Sprite> m_OnSprite;
  eng::Ref<eng::Sprite> m_OffSprite;
};
