#pragma once
// The session around the game: the keys that belong to the program, not to
// the game (quit, pause, fullscreen, restart, the frame-time counter), and a
// text overlay that outlives scene loads (that counter, a load error).
#include <string>

#include "engine/scene/Object.hpp"

namespace eng {
class Engine;
class InputSystem;
class RectTransform;
class SceneObject;
class Text;
}  // namespace eng

namespace colorgame {

// What the session keys asked for in the frame just played.
struct SessionKeys {
  bool quit = false;          // Escape, Ctrl+Q
  bool pause = false;         // P
  bool fullscreen = false;    // F11, Alt+Enter
  bool restart = false;       // R
  bool frameCounter = false;  // F3
  bool screenshot = false;    // F12
  static SessionKeys Read(const eng::InputSystem& in);
};

// A line or block of text drawn over everything, kept across scene loads.
class Overlay {
 public:
  // `panel`: centred on a dark backdrop that covers the screen (an error);
  // otherwise small, in the top-left corner (the counter).
  void Show(eng::Engine& e, const std::string& text, bool panel);
  // On a dark strip across the top, as tall as the text: the game stays in
  // sight below it (a hot reload's error, while the last good version runs).
  void ShowBanner(eng::Engine& e, const std::string& text);
  void Hide();
  bool shown() const;

 private:
  enum class Style { Corner, Panel, Banner };
  void Show(eng::Engine& e, const std::string& text, Style style);
  eng::Ref<eng::SceneObject> root_;
  eng::Ref<eng::Text> text_;
  eng::Ref<eng::RectTransform> strip_;  // the banner's backdrop
  Style style_ = Style::Corner;
};

// Breaks `text` into lines of at most about `width` characters at spaces.
std::string WrapText(const std::string& text, size_t width);

}  // namespace colorgame
