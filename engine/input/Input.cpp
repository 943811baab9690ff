#include "engine/input/Input.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "engine/assets/Project.hpp"
#include "engine/math/MathUtil.hpp"

namespace eng {

namespace {
// Queued key names pass through here, so the stored names are all lower case. The cast matters
// because tolower is undefined for the negative values a plain char can hold.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}
// Folds case while comparing, so a lookup needs no lowered copy of the caller's name. The length
// check also keeps b[i] in range.
bool Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

InputSystem::InputSystem() { SetAxes(Project::Current().inputAxes); }

// axes_ and values_ are parallel arrays matched by index, so they must be replaced together;
// otherwise axis() could read another axis' value or run past the end.
void InputSystem::SetAxes(std::vector<InputAxis> axes) {
  axes_ = std::move(axes);
  values_.assign(axes_.size(), 0.0f);
}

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
void InputSystem::QueueMouseButton(int button, bool down, float x, float y) {
  if (button != 1 && button != 2) return;  // 0 has the pointer calls; mice with more buttons: not read
  Event ev{down ? Kind::ButtonDown : Kind::ButtonUp, x, y, {}};
  ev.button = button;
  queue_.push_back(std::move(ev));
}
void InputSystem::QueueScroll(float dx, float dy) { queue_.push_back({Kind::Scroll, dx, dy, {}}); }
void InputSystem::QueueTouch(int id, TouchPhase phase, float x, float y) {
  Event ev{Kind::Touch, x, y, {}};
  ev.finger = id;
  ev.phase = phase;
  queue_.push_back(std::move(ev));
}
void InputSystem::QueueTouchTap(int id, float x, float y) {
  QueueTouch(id, TouchPhase::Began, x, y);
  Event up{Kind::Touch, x, y, {}};
  up.finger = id;
  up.phase = TouchPhase::Ended;
  later_.push_back(std::move(up));
}
void InputSystem::QueueKeyDown(std::string_view k, int modifiers) {
  Event ev{Kind::KeyDown, 0, 0, Lower(k)};
  ev.modifiers = modifiers;
  queue_.push_back(std::move(ev));
}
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
  mouse_ = Touch{};
  mouseListed_ = false;
  primaryFinger_ = liftedPrimary_ = -1;
  fingers_.clear();
  fingerFrom_.clear();
  touches_.clear();
  down_.clear();
  downModifiers_.clear();
  up_.clear();
  heldKeys_.clear();
  for (int b = 0; b < 2; ++b) buttons_[b] = seen_[b] = {}, buttonClaimed_[b] = false;
  scroll_ = {};
  values_.assign(axes_.size(), 0.0f);
}

namespace {
bool Lifted(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }
// A finger (or the mouse) at a new place: moved, unless it came down this frame.
void MoveTo(Touch& t, Vector2 at) {
  if (at != t.position && t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
  t.position = at;
}
}  // namespace

void InputSystem::applyPointer(Kind kind, Vector2 at) {
  pos_ = at;
  if (kind == Kind::PointerDown && !held_) {
    held_ = true;
    pressed_ = true;
    pressPos_ = pos_;
  } else if (kind == Kind::PointerUp && held_) {
    held_ = false;
    released_ = true;
  }
}

void InputSystem::applyMouse(Kind kind, Vector2 at) {
  applyPointer(kind, at);
  const bool live = mouseListed_ && !Lifted(mouse_);
  if (kind == Kind::PointerDown && !live) {
    mouse_ = {-1, TouchPhase::Began, at, {}};
    mouseFrom_ = at;
    mouseListed_ = true;
  } else if (!live) {
    if (!mouseListed_) mouse_.position = at;  // hovering
  } else {
    MoveTo(mouse_, at);
    if (kind == Kind::PointerUp) mouse_.phase = TouchPhase::Ended;
  }
}

InputSystem::Applied InputSystem::AppliedOf(const Event& ev) {
  using A = Applied::Kind;
  if (ev.kind != Kind::Touch) {
    static constexpr A kinds[] = {A::PointerDown, A::PointerMove, A::PointerUp, A::KeyDown,
                                  A::KeyUp,       A::ButtonDown,  A::ButtonUp,  A::Scroll};
    return {kinds[static_cast<int>(ev.kind)], ev.x, ev.y, ev.key, -1, ev.button};
  }
  const A k = ev.phase == TouchPhase::Began                                        ? A::PointerDown
              : ev.phase == TouchPhase::Ended || ev.phase == TouchPhase::Canceled ? A::PointerUp
                                                                                   : A::PointerMove;
  return {k, ev.x, ev.y, {}, ev.finger, 0};
}

void InputSystem::applyTouch(const Event& ev) {
  const Vector2 at{ev.x, ev.y};
  size_t i = 0;
  while (i < fingers_.size() && fingers_[i].fingerId != ev.finger) ++i;
  const bool live = i < fingers_.size() && !Lifted(fingers_[i]);
  Kind pointer = Kind::PointerMove;
  if (ev.phase == TouchPhase::Began && !live) {
    // An id that lifted earlier this frame starts a new touch in its entry.
    if (i == fingers_.size()) {
      fingers_.push_back({});
      fingerFrom_.push_back(at);
    }
    fingers_[i] = {ev.finger, TouchPhase::Began, at, {}};
    fingerFrom_[i] = at;
    // Not while the mouse holds the pointer: this finger's lift must not release it.
    if (primaryFinger_ < 0 && !held_) primaryFinger_ = ev.finger;
    pointer = Kind::PointerDown;
  } else if (!live) {
    return;  // a finger we never saw come down
  } else {
    MoveTo(fingers_[i], at);
    if (ev.phase == TouchPhase::Ended || ev.phase == TouchPhase::Canceled) {
      fingers_[i].phase = ev.phase;
      pointer = Kind::PointerUp;
    }
  }
  if (ev.finger != primaryFinger_) return;
  applyPointer(pointer, at);
  if (pointer == Kind::PointerUp) liftedPrimary_ = primaryFinger_, primaryFinger_ = -1;
}

void InputSystem::OnInput(Engine& e) {
  pressed_ = released_ = false;
  for (Button& b : buttons_) b.pressed = b.released = false;
  scroll_ = {};
  liftedPrimary_ = -1;
  down_.clear();
  downModifiers_.clear();
  up_.clear();
  // Touches lifted last frame are gone; the others stand still until an event says otherwise.
  if (mouseListed_ && Lifted(mouse_)) mouseListed_ = false;
  mouse_.phase = TouchPhase::Stationary;
  mouseFrom_ = mouse_.position;
  for (size_t i = fingers_.size(); i-- > 0;)
    if (Lifted(fingers_[i])) {
      fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
      fingerFrom_.erase(fingerFrom_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  for (size_t i = 0; i < fingers_.size(); ++i) {
    fingers_[i].phase = TouchPhase::Stationary;
    fingerFrom_[i] = fingers_[i].position;
  }
  // Releases held over from last frame's taps and key presses come first, so
  // that a new press this frame can follow them.
  std::vector<Event> q;
  q.swap(due_);
  q.insert(q.end(), queue_.begin(), queue_.end());
  queue_.clear();
  due_.swap(later_);
  for (auto& ev : q) {
    if (observer_) observer_(AppliedOf(ev));
    switch (ev.kind) {
      case Kind::PointerDown:
      case Kind::PointerMove:
      case Kind::PointerUp:
        applyMouse(ev.kind, {ev.x, ev.y});
        break;
      case Kind::Touch:
        applyTouch(ev);
        break;
      case Kind::ButtonDown:
      case Kind::ButtonUp: {
        applyMouse(Kind::PointerMove, {ev.x, ev.y});
        Button& b = buttons_[ev.button - 1];
        if (ev.kind == Kind::ButtonDown && !b.held) b.held = b.pressed = true;
        if (ev.kind == Kind::ButtonUp && b.held) b.held = false, b.released = true;
        break;
      }
      case Kind::Scroll:
        scroll_ += Vector2{ev.x, ev.y};
        break;
      case Kind::KeyDown:
        if (!Has(heldKeys_, ev.key)) {
          const int modifiers = ev.modifiers | HeldModifiers();
          heldKeys_.push_back(ev.key);
          if (!Has(down_, ev.key)) {
            down_.push_back(ev.key);
            downModifiers_.push_back(modifiers);
          }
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
  applyClaims();
  touches_.clear();
  if (mouseListed_ && !raw_.claimed) {
    mouse_.deltaPosition = mouse_.position - mouseFrom_;
    touches_.push_back(mouse_);
  }
  for (size_t i = 0; i < fingers_.size(); ++i) {
    fingers_[i].deltaPosition = fingers_[i].position - fingerFrom_[i];
    if (raw_.claimed && claimedFinger_ >= 0 && fingers_[i].fingerId == claimedFinger_) continue;
    touches_.push_back(fingers_[i]);
  }
  // Smoothed axes, in real time so that a paused game still reads them.
  const float dt = e.time().unscaledDeltaTime;
  for (size_t i = 0; i < axes_.size(); ++i) {
    const InputAxis& a = axes_[i];
    float& v = values_[i];
    const float raw = RawOf(a);
    if (raw == 0) {
      v = math::MoveTowards(v, 0.0f, a.gravity * dt);
    } else {
      if (a.snap && v != 0 && (raw > 0) != (v > 0)) v = 0;
      v = math::MoveTowards(v, raw, a.sensitivity * dt);
    }
  }
}

void InputSystem::applyClaims() {
  raw_.pressed = pressed_, raw_.held = held_, raw_.released = released_, raw_.position = pos_;
  raw_.keysDown = down_;
  if (pressed_ && claim_ && claim_(pressPos_, 0)) claimed_ = true, claimedFinger_ = primaryFinger_;
  raw_.claimed = claimed_;
  if (claimed_) {
    pressed_ = held_ = released_ = false;
    if (!raw_.held) claimed_ = false;  // the gesture ends with this frame
  }
  // The other buttons and the wheel: the same rule, per button.
  for (int i = 0; i < 2; ++i) {
    const Button& b = buttons_[i];
    raw_.buttons[i] = b;
    if (b.pressed && claim_ && claim_(pos_, i + 1)) buttonClaimed_[i] = true;
    raw_.buttonClaimed[i] = buttonClaimed_[i];
    seen_[i] = buttonClaimed_[i] ? Button{} : b;
    if (buttonClaimed_[i] && !b.held) buttonClaimed_[i] = false;  // the gesture ends with this frame
  }
  raw_.scroll = scroll_;
  raw_.scrollClaimed = (scroll_.x != 0 || scroll_.y != 0) && claim_ && claim_(pos_, kWheel);
  if (raw_.scrollClaimed) scroll_ = {};
  raw_.keysHeld = heldKeys_;
  keysHidden_ = claimKeys_;
  if (claimKeys_) down_.clear(), up_.clear();
}

namespace {
const InputSystem::Button* ButtonOf(const InputSystem::Button (&buttons)[2], int button) {
  return button == 1 || button == 2 ? &buttons[button - 1] : nullptr;
}
}  // namespace

bool InputSystem::mouseButtonDown(int button) const {
  if (button == 0) return pressed_;
  const Button* b = ButtonOf(seen_, button);
  return b && b->pressed;
}
bool InputSystem::mouseButtonHeld(int button) const {
  if (button == 0) return held_;
  const Button* b = ButtonOf(seen_, button);
  return b && b->held;
}
bool InputSystem::mouseButtonUp(int button) const {
  if (button == 0) return released_;
  const Button* b = ButtonOf(seen_, button);
  return b && b->released;
}

// The first axis with a matching name wins. `index` is written only on a hit, and the returned
// pointer is good only until SetAxes replaces the table.
const InputAxis* InputSystem::FindAxis(std::string_view name, size_t* index) const {
  for (size_t i = 0; i < axes_.size(); ++i)
    if (Same(axes_[i].name, name)) {
      if (index) *index = i;
      return &axes_[i];
    }
  return nullptr;
}

bool InputSystem::KeyState(std::string_view k, int which) const {
  if (k == "pointer") return which == 0 ? pressed_ : which == 1 ? held_ : released_;
  return which == 0 ? keyDown(k) : which == 1 ? keyHeld(k) : keyUp(k);
}

// Opposite keys held together cancel to 0, so the smoothed value then falls back at the gravity
// rate. Several keys on one side still count as 1.
float InputSystem::RawOf(const InputAxis& a) const {
  auto any = [&](const std::vector<std::string>& keys) {
    for (auto& k : keys)
      if (KeyState(k, 1)) return true;
    return false;
  };
  return (any(a.positive) ? 1.0f : 0.0f) - (any(a.negative) ? 1.0f : 0.0f);
}

bool InputSystem::keyDown(std::string_view k) const { return Has(down_, k); }
bool InputSystem::keyHeld(std::string_view k) const { return !keysHidden_ && Has(heldKeys_, k); }

bool InputSystem::keyDownWith(std::string_view k, int modifiers) const {
  for (size_t i = 0; i < down_.size(); ++i)
    if (Same(down_[i], k)) return (downModifiers_[i] & modifiers) == modifiers;
  return false;
}

int InputSystem::HeldModifiers() const {
  int m = 0;
  if (Has(heldKeys_, "left ctrl") || Has(heldKeys_, "right ctrl")) m |= kModCtrl;
  if (Has(heldKeys_, "left alt") || Has(heldKeys_, "right alt")) m |= kModAlt;
  if (Has(heldKeys_, "left shift") || Has(heldKeys_, "right shift")) m |= kModShift;
  return m;
}
bool InputSystem::keyUp(std::string_view k) const { return Has(up_, k); }

float InputSystem::axisRaw(std::string_view name) const {
  const InputAxis* a = FindAxis(name);
  return a ? RawOf(*a) : 0.0f;
}

float InputSystem::axis(std::string_view name) const {
  size_t i = 0;
  const InputAxis* a = FindAxis(name, &i);
  if (!a) return 0;
  // The dead zone hides small values from the caller only; the stored value keeps moving, so
  // smoothing passes through the zone without a stall.
  return std::fabs(values_[i]) < a->deadZone ? 0.0f : values_[i];
}

namespace {
// Takes the null that FindAxis gives for an unknown name and answers false. One matching key is
// enough, so with two keys on a button, pressing the second while the first is held reports down
// again.
bool AnyKey(const InputAxis* a, const std::function<bool(std::string_view)>& state) {
  if (!a) return false;
  for (auto& k : a->positive)
    if (state(k)) return true;
  return false;
}
}  // namespace

bool InputSystem::buttonDown(std::string_view name) const {
  return AnyKey(FindAxis(name), [&](std::string_view k) { return KeyState(k, 0); });
}
bool InputSystem::buttonHeld(std::string_view name) const {
  return AnyKey(FindAxis(name), [&](std::string_view k) { return KeyState(k, 1); });
}
bool InputSystem::buttonUp(std::string_view name) const {
  return AnyKey(FindAxis(name), [&](std::string_view k) { return KeyState(k, 2); });
}

// ---------------------------------------------------------------- static access
InputSystem& Input::system() { return Engine::Current().System<InputSystem>(); }

namespace {
// May be null, so each caller below tests it and falls back to false, 0 or a default vector.
const InputSystem* Sys() { return Engine::SystemFor<InputSystem>(); }
}  // namespace

bool Input::GetMouseButtonDown(int b) { return Sys() && Sys()->mouseButtonDown(b); }
bool Input::GetMouseButton(int b) { return Sys() && Sys()->mouseButtonHeld(b); }
bool Input::GetMouseButtonUp(int b) { return Sys() && Sys()->mouseButtonUp(b); }
Vector2 Input::mouseScrollDelta() { return Sys() ? Sys()->scrollDelta() : Vector2{}; }
Vector3 Input::mousePosition() { return Sys() ? Sys()->pointerPosition() : Vector3{}; }
int Input::touchCount() { return Sys() ? Sys()->touchCount() : 0; }
Touch Input::GetTouch(int i) { return Sys() && i >= 0 && i < Sys()->touchCount() ? Sys()->touch(i) : Touch{}; }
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
