/*
 * Maps raw key state to session requests and keeps a text label on its own canvas above the game.
 * Show builds the objects when there are none and otherwise just replaces the text, so repeated
 * calls are cheap. Hide destroys them and clears the references, which makes the next Show build
 * afresh. WrapText works on strings alone.
 */
#include "app/runner/Session.hpp"

#include <sstream>

#include "engine/input/Input.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace colorgame {

SessionKeys SessionKeys::Read(const eng::InputSystem& in) {
  SessionKeys k;
  // Modifiers are read as held, since they usually go down some frames before the key they modify.
  const bool ctrl = in.keyHeld("left ctrl") || in.keyHeld("right ctrl");
  const bool alt = in.keyHeld("left alt") || in.keyHeld("right alt");
  k.quit = in.keyDown("escape") || (ctrl && in.keyDown("q"));
  k.pause = in.keyDown("p");
  k.fullscreen = in.keyDown("f11") || (alt && (in.keyDown("return") || in.keyDown("keypad enter")));
  k.restart = in.keyDown("r") && !ctrl;
  k.frameCounter = in.keyDown("f3");
  return k;
}

void Overlay::Show(eng::Engine& e, const std::string& text, bool panel) {
  // The layout is fixed when the objects are built, so switching style means rebuilding.
  if (root_ && panel_ != panel) Hide();
  if (!root_) {
    eng::SceneObject* root = e.CreateObject(panel ? "[Overlay] message" : "[Overlay] frame time");
    root->AddComponent<eng::RectTransform>();
    auto* canvas = root->AddComponent<eng::Canvas>();
    canvas->sortingOrder = 30000;  // over every game canvas
    if (panel) {
      eng::SceneObject* back = e.CreateObject("Backdrop", &root->transform());
      auto* rt = back->AddComponent<eng::RectTransform>();
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->sizeDelta = {0, 0};
      auto* img = back->AddComponent<eng::Image>();
      img->color = {0.12f, 0.12f, 0.16f, 0.94f};
      // Neither graphic is a raycast target, so the overlay does not take touches meant for the
      // game.
      img->raycastTarget = false;
    }
    eng::SceneObject* label = e.CreateObject("Text", &root->transform());
    auto* rt = label->AddComponent<eng::RectTransform>();
    auto* t = label->AddComponent<eng::Text>();
    t->raycastTarget = false;
    if (panel) {
      rt->anchorMin = {0.05f, 0.1f};
      rt->anchorMax = {0.95f, 0.9f};
      rt->sizeDelta = {0, 0};
      t->alignment = eng::TextAnchor::MiddleCenter;
      t->fontSize = 20;
      t->color = {1, 0.92f, 0.85f, 1};
    } else {
      rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
      rt->sizeDelta = {220, 26};
      rt->setAnchoredPosition({8, -6});
      t->fontSize = 18;
      t->color = {0.1f, 0.1f, 0.1f, 1};
    }
    e.DontDestroyOnLoad(*root);
    root_ = root;
    text_ = t;
    panel_ = panel;
  }
  text_->text = text;
}

void Overlay::Hide() {
  // Goes through the current engine, so that must be the one Show was given.
  if (root_) eng::Engine::Current().Destroy(root_.get());
  root_ = nullptr;
  text_ = nullptr;
}

bool Overlay::shown() const { return static_cast<bool>(root_); }

// Existing line breaks and runs of spaces count as plain separators and are not kept.
std::string WrapText(const std::string& text, size_t width) {
  std::istringstream words(text);
  std::string out, line;
  for (std::string w; words >> w;) {
    // The 1 is the joining space. With width 8, "load the scene" gives "load the" (4 + 1 + 3 = 8
    // fits), then "scene". A word longer than width stays whole on its own line.
    if (!line.empty() && line.size() + 1 + w.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + w;
  }
  return out + line;
}

}  // namespace colorgame
