/*
 * Polls for the backspace press and asks the engine this object belongs to for the scene at
 * menuScene.
 */
#include "samples/Menu/BackToMenu.hpp"

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"

CG_DEFINE_TYPE(BackToMenu, eng::Behaviour, "BackToMenu") { b.field("menuScene", &BackToMenu::menuScene); }

void BackToMenu::OnFrame() {
  if (!eng::Input::GetKeyDown("backspace")) return;
  if (auto* e = eng::Engine::Of(*this)) e->LoadScene(menuScene);
}
