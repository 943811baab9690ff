#include "samples/Menu/SceneButton.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/Scene.hpp"
#include "samples/Menu/MenuTrail.hpp"

CG_DEFINE_TYPE(SceneButton, UIButton, "SceneButton") { b.field("sceneIndex", &SceneButton::sceneIndex); }

void SceneButton::OnPointerClick(eng::PointerEventData& eventData) {
  UIButton::OnPointerClick(eventData);
  if (!interactable) return;
  // At the end of the frame, so the click's other listeners still see this scene.
  if (auto* e = eng::Engine::Of(*this)) {
    MenuTrail::Of(*e).Opening(sceneIndex, e->activeScene().buildIndex());
    e->LoadScene(sceneIndex);
  }
}
