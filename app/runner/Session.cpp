/*
 * Turns this frame's key presses into session requests, and keeps one block of text on a canvas of
 * its own above the game. The overlay's objects are built on the first show and reused while the
 * style stays the same, so a counter updated often only swaps its string. Asking for another style
 * tears them down and builds them anew. A separate helper breaks long messages into lines, which
 * matters for the banner because its height follows the newlines in its text.
 */
#include "app/runner/Session.hpp"

#include <algorithm>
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
  // The modifiers held as each key went down, not at the end of the frame: a
  // quick Ctrl+Q releases Ctrl in the same frame.
  k.quit = in.keyDown("escape") || in.keyDownWith("q", eng::kModCtrl);
  k.pause = in.keyDown("p");
  k.fullscreen = in.keyDown("f11") || in.keyDownWith("return", eng::kModAlt) ||
                 in.keyDownWith("keypad enter", eng::kModAlt);
  // R pressed while Ctrl is held is not a restart.
  k.restart = in.keyDown("r") && !in.keyDownWith("r", eng::kModCtrl);
  k.frameCounter = in.keyDown("f3");
  k.screenshot = in.keyDown("f12");
  return k;
}

void Overlay::Show(eng::Engine& e, const std::string& text, bool panel) {
  Show(e, text, panel ? Style::Panel : Style::Corner);
}

void Overlay::ShowBanner(eng::Engine& e, const std::string& text) { Show(e, text, Style::Banner); }

void Overlay::Show(eng::Engine& e, const std::string& text, Style style) {
  // Anchors, font size and colour are set only when the objects are built, so another style needs
  // a fresh set.
  if (root_ && style_ != style) Hide();
  if (!root_) {
    const char* name = style == Style::Panel ? "[Overlay] message" : style == Style::Banner ? "[Overlay] banner" : "[Overlay] frame time";
    eng::SceneObject* root = e.CreateObject(name);
    root->AddComponent<eng::RectTransform>();
    auto* canvas = root->AddComponent<eng::Canvas>();
    canvas->sortingOrder = 30000;  // over every game canvas
    {
      eng::SceneObject* back = e.CreateObject("Backdrop", &root->transform());
      auto* rt = back->AddComponent<eng::RectTransform>();
      if (style == Style::Corner) {
        // A panel behind the counter, so it reads over any scene (dark or light).
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
        rt->sizeDelta = {228, 30};
        rt->setAnchoredPosition({4, -4});
      } else {
        // The panel's backdrop stretches over the whole canvas; the banner's is pinned to the top
        // edge with no height until the text is measured below.
        rt->anchorMin = {0, style == Style::Banner ? 1.0f : 0.0f};
        rt->anchorMax = {1, 1};
        if (style == Style::Banner) rt->pivot = {0.5f, 1};
        rt->sizeDelta = {0, 0};
      }
      auto* img = back->AddComponent<eng::Image>();
      img->color = {0.12f, 0.12f, 0.16f, 0.94f};
      img->raycastTarget = false;
      strip_ = rt;
    }
    eng::SceneObject* label = e.CreateObject("Text", &root->transform());
    auto* rt = label->AddComponent<eng::RectTransform>();
    auto* t = label->AddComponent<eng::Text>();
    t->raycastTarget = false;
    if (style == Style::Panel) {
      rt->anchorMin = {0.05f, 0.1f};
      rt->anchorMax = {0.95f, 0.9f};
      rt->sizeDelta = {0, 0};
      t->alignment = eng::TextAnchor::MiddleCenter;
      t->fontSize = 20;
      t->color = {1, 0.92f, 0.85f, 1};
    } else if (style == Style::Banner) {
      rt->anchorMin = {0, 1};
      rt->anchorMax = {1, 1};
      rt->pivot = {0.5f, 1};
      t->alignment = eng::TextAnchor::UpperLeft;
      t->fontSize = 16;
      t->color = {1, 0.92f, 0.85f, 1};
    } else {
      // Sits inside the 228x30 backdrop at (4, -4), leaving 4 units at each side and 2 above and
      // below.
      rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
      rt->sizeDelta = {220, 26};
      rt->setAnchoredPosition({8, -6});
      t->fontSize = 18;
      t->color = {1, 0.92f, 0.85f, 1};
    }
    e.DontDestroyOnLoad(*root);
    root_ = root;
    text_ = t;
    style_ = style;
  }
  text_->text = text;
  if (style == Style::Banner) {
    // As tall as the text's lines, with a margin.
    const float lines = 1.0f + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
    // Two lines at font size 16 give 2 * 16 * 1.3 + 12 = 53.6 for the strip; the label gets 41.6
    // of it, starting 6 below the top.
    const float height = lines * static_cast<float>(text_->fontSize) * 1.3f + 12;
    strip_->sizeDelta = {0, height};
    auto* rt = text_->gameObject().GetComponent<eng::RectTransform>();
    // The label's anchors span the full width, so -16 leaves 8 units free at each side.
    rt->sizeDelta = {-16, height - 12};
    rt->setAnchoredPosition({0, -6});
  }
}

void Overlay::Hide() {
  if (root_) eng::Engine::Current().Destroy(root_.get());
  root_ = nullptr;
  text_ = nullptr;
  strip_ = nullptr;
}

bool Overlay::shown() const { return static_cast<bool>(root_); }

// Splitting on any whitespace means newlines and repeated spaces in the input collapse to single
// spaces.
std::string WrapText(const std::string& text, size_t width) {
  std::istringstream words(text);
  std::string out, line;
  for (std::string w; words >> w;) {
    // The 1 is the joining space: at width 10, "hello big" (9) fits, but adding "world" would make
    // 15, so it starts a new line. A word longer than the width is kept whole on its own line.
    if (!line.empty() && line.size() + 1 + w.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + w;
  }
  return out + line;
}

}  // namespace colorgame
