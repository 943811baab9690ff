#include "engine/input/Input.hpp"

#include <algorithm>
#include <cctype>

#include "engine/math/MathUtil.hpp"

namespace eng {

namespace {
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}
bool Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

bool InputSystem::Has(const std::vector<std::string>& v, std::string_view k) {
  for (auto& s : v)
    if (Same(s, k)) return true;
  return false;
}

void InputSystem::QueuePointerDown(float x, float y) { queue_.push_back({Kind::PointerDown, x, y, {}}); }
void InputSystem::QueuePointerMove(float x, float y) { queue_.push_back({Kind::PointerMove, x, y, {}}); }
void InputSystem::QueuePointerUp(float x, float y) { queue_.push_back({Kind::PointerUp, x, y, {}}); }
void InputSystem::QueuePointerTap(float x, float y) {
  QueuePointerDown(x, y);
  later_.push_back({Kind::PointerUp, x, y, {}});
}
void InputSystem::QueueKeyDown(std::string_view k) { queue_.push_back({Kind::KeyDown, 0, 0, Lower(k)}); }
void InputSystem::QueueKeyUp(std::string_view k) { queue_.push_back({Kind::KeyUp, 0, 0, Lower(k)}); }
void InputSystem::QueueKeyPress(std::string_view k) {
  QueueKeyDown(k);
  later_.push_back({Kind::KeyUp, 0, 0, Lower(k)});
}

void InputSystem::Reset() {
  queue_.clear();
  later_.clear();
  due_.clear();
  pressed_ = held_ = released_ = false;
  down_.clear();
  up_.clear();
  heldKeys_.clear();
  horizontal_ = vertical_ = 0;
}

void InputSystem::OnInput(Engine& e) {
  pressed_ = released_ = false;
  down_.clear();
  up_.clear();
  // Releases held over from last frame's taps and key presses come first, so
  // that a new press this frame can follow them.
  std::vector<Event> q;
  q.swap(due_);
  q.insert(q.end(), queue_.begin(), queue_.end());
  queue_.clear();
  due_.swap(later_);
  for (auto& ev : q) {
    switch (ev.kind) {
      case Kind::PointerDown:
        pos_ = {ev.x, ev.y};
        if (!held_) {
          held_ = true;
          pressed_ = true;
          pressPos_ = pos_;
        }
        break;
      case Kind::PointerMove:
        pos_ = {ev.x, ev.y};
        break;
      case Kind::PointerUp:
        pos_ = {ev.x, ev.y};
        if (held_) {
          held_ = false;
          released_ = true;
        }
        break;
      case Kind::KeyDown:
        if (!Has(heldKeys_, ev.key)) {
          heldKeys_.push_back(ev.key);
          if (!Has(down_, ev.key)) down_.push_back(ev.key);
        }
        break;
      case Kind::KeyUp:
        if (Has(heldKeys_, ev.key)) {
          heldKeys_.erase(
              std::find_if(heldKeys_.begin(), heldKeys_.end(), [&](const std::string& s) { return s == ev.key; }));
          if (!Has(up_, ev.key)) up_.push_back(ev.key);
        }
        break;
    }
  }
  // Smoothed axes, in real time so that a paused game still reads them.
  float step = 3.0f * e.time().unscaledDeltaTime;
  auto smooth = [&](float& v, float raw) {
    if (raw != 0 && v != 0 && (raw > 0) != (v > 0)) v = 0;  // reversing snaps through zero
    v = math::MoveTowards(v, raw, step);
  };
  smooth(horizontal_, axisRaw("Horizontal"));
  smooth(vertical_, axisRaw("Vertical"));
}

bool InputSystem::keyDown(std::string_view k) const { return Has(down_, k); }
bool InputSystem::keyHeld(std::string_view k) const { return Has(heldKeys_, k); }
bool InputSystem::keyUp(std::string_view k) const { return Has(up_, k); }

float InputSystem::axisRaw(std::string_view name) const {
  auto held = [&](const char* a, const char* b) { return keyHeld(a) || keyHeld(b); };
  if (Same(name, "Horizontal")) return (held("right", "d") ? 1.0f : 0.0f) - (held("left", "a") ? 1.0f : 0.0f);
  if (Same(name, "Vertical")) return (held("up", "w") ? 1.0f : 0.0f) - (held("down", "s") ? 1.0f : 0.0f);
  return 0;
}

float InputSystem::axis(std::string_view name) const {
  if (Same(name, "Horizontal")) return horizontal_;
  if (Same(name, "Vertical")) return vertical_;
  return 0;
}

namespace {
// Keys of a named button; "pointer" stands for the primary pointer.
std::vector<std::string_view> ButtonKeys(std::string_view name) {
  if (Same(name, "Fire1")) return {"left ctrl", "pointer"};
  if (Same(name, "Fire2")) return {"left alt"};
  if (Same(name, "Jump")) return {"space"};
  if (Same(name, "Submit")) return {"return", "enter"};
  if (Same(name, "Cancel")) return {"escape"};
  return {};
}
}  // namespace

bool InputSystem::buttonDown(std::string_view name) const {
  for (auto k : ButtonKeys(name))
    if (k == "pointer" ? pressed_ : keyDown(k)) return true;
  return false;
}
bool InputSystem::buttonHeld(std::string_view name) const {
  for (auto k : ButtonKeys(name))
    if (k == "pointer" ? held_ : keyHeld(k)) return true;
  return false;
}
bool InputSystem::buttonUp(std::string_view name) const {
  for (auto k : ButtonKeys(name))
    if (k == "pointer" ? released_ : keyUp(k)) return true;
  return false;
}

// ---------------------------------------------------------------- static access
InputSystem& Input::system() { return Engine::Current().System<InputSystem>(); }

namespace {
const InputSystem* Sys() { return Engine::SystemFor<InputSystem>(); }
}  // namespace

bool Input::GetMouseButtonDown(int b) { return b == 0 && Sys() && Sys()->pointerPressed(); }
bool Input::GetMouseButton(int b) { return b == 0 && Sys() && Sys()->pointerHeld(); }
bool Input::GetMouseButtonUp(int b) { return b == 0 && Sys() && Sys()->pointerReleased(); }
Vector3 Input::mousePosition() { return Sys() ? Sys()->pointerPosition() : Vector3{}; }
int Input::touchCount() { return Sys() ? Sys()->touchCount() : 0; }
bool Input::GetKeyDown(std::string_view k) { return Sys() && Sys()->keyDown(k); }
bool Input::GetKey(std::string_view k) { return Sys() && Sys()->keyHeld(k); }
bool Input::GetKeyUp(std::string_view k) { return Sys() && Sys()->keyUp(k); }
bool Input::anyKey() { return Sys() && Sys()->anyKey(); }
bool Input::anyKeyDown() { return Sys() && Sys()->anyKeyDown(); }
float Input::GetAxis(std::string_view n) { return Sys() ? Sys()->axis(n) : 0.0f; }
float Input::GetAxisRaw(std::string_view n) { return Sys() ? Sys()->axisRaw(n) : 0.0f; }
bool Input::GetButtonDown(std::string_view n) { return Sys() && Sys()->buttonDown(n); }
bool Input::GetButton(std::string_view n) { return Sys() && Sys()->buttonHeld(n); }
bool Input::GetButtonUp(std::string_view n) { return Sys() && Sys()->buttonUp(n); }

}  // namespace eng
