/*
 * Decides once, in OnCreate, whether this scene offers a way back; OnFrame loads menuScene on
 * Backspace only while that answer is yes.
 */
#include "samples/Menu/BackToMenu.hpp"

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/Scene.hpp"
#include "samples/Menu/MenuTrail.hpp"

CG_DEFINE_TYPE(BackToMenu, eng::Behaviour, "BackToMenu") {
  b.field("menuScene", &BackToMenu::menuScene);
  b.field("onlyFromMenu", &BackToMenu::onlyFromMenu);
  b.field("button", &BackToMenu::button);
}

void BackToMenu::OnCreate() {
  offered_ = true;
  if (!onlyFromMenu) return;
  eng::Engine* e = eng::Engine::Of(*this);
  eng::Scene* s = gameObject().scene();
  // With menuScene 5, a scene 4 opened by the menu's SceneButton gets 5 and matches; one started
  // directly gets -1.
  offered_ = e && s && MenuTrail::Of(*e).OpenedFrom(s->buildIndex()) == menuScene;
  if (button) button->SetActive(offered_);
}

void BackToMenu::OnFrame() {
  if (!offered_ || !eng::Input::GetKeyDown("backspace")) return;
  if (auto* e = eng::Engine::Of(*this)) e->LoadScene(menuScene);
}
