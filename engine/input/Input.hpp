#pragma once
// Input: the primary pointer (mouse or first touch), every finger, keys by
// name, named axes and buttons.
//
// Screen positions are pixels with the origin at the BOTTOM-LEFT corner of
// the screen, y up (the engine convention; a window with y down converts).
//
// Feeding: the window (or a test script) queues events on the InputSystem;
// they are applied in queue order at the start of the next frame (the input
// phase), so "went down this frame" means "queued since the last frame".
//   auto& in = engine.System<eng::InputSystem>();
//   in.QueuePointerDown(100, 200); engine.Tick(dt);  // Input::GetMouseButtonDown(0)
//
// Fingers are queued with an id (QueueTouch). The first finger down while
// nothing holds the primary pointer becomes it until it lifts, so code reading
// the pointer sees a finger as it sees the mouse; other fingers are touches only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/InputAxes.hpp"
#include "engine/math/Vector.hpp"
#include "engine/runtime/Engine.hpp"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Modifier keys held when a key went down (either side), as bits.
enum KeyModifiers : int { kModCtrl = 1, kModAlt = 2, kModShift = 4 };

// One finger this frame (or the mouse as the primary pointer, id -1).
struct Touch {
  int fingerId = -1;
  TouchPhase phase = TouchPhase::Stationary;
  Vector2 position;       // screen pixels, bottom-left origin
  Vector2 deltaPosition;  // movement since the last frame
};

class InputSystem : public EngineSystem {
 public:
  // Takes the current project's axis table (Project::Current().inputAxes).
  InputSystem();
  // Replaces the axis table; smoothed values start again from 0.
  void SetAxes(std::vector<InputAxis> axes);
  const std::vector<InputAxis>& axes() const { return axes_; }

  // ---- feed ----
  void QueuePointerDown(float x, float y);
  void QueuePointerMove(float x, float y);
  void QueuePointerUp(float x, float y);
  // Down now, up at the frame after.
  void QueuePointerTap(float x, float y);
  // The mouse's other buttons (1 right, 2 middle) at a point; the point moves
  // the mouse as a pointer move does. Button 0 is the primary pointer's calls above.
  void QueueMouseButton(int button, bool down, float x, float y);
  // The wheel: y up (away from the player) is positive, in notches.
  void QueueScroll(float dx, float dy);
  // A finger: Began, Moved, Ended or Canceled (Stationary is what a finger
  // with no event this frame reads). An id stays its finger's until it lifts.
  void QueueTouch(int id, TouchPhase phase, float x, float y);
  // Began now, Ended at the frame after.
  void QueueTouchTap(int id, float x, float y);
  // Key names are lower case: "a", "w", "space", "escape", "return", "left",
  // "right", "up", "down", "left shift", "left ctrl", ... (case is ignored).
  // `modifiers` (KeyModifiers) are those the platform reports with the key;
  // the modifier keys held when the event is applied count as well.
  void QueueKeyDown(std::string_view key, int modifiers = 0);
  void QueueKeyUp(std::string_view key);
  void QueueKeyPress(std::string_view key);  // down now, up at the frame after
  // Drops queued events and releases everything (focus lost, scene tests).
  void Reset();

  // ---- observe ----
  // Each event as the input phase applies it, in order: a recorder sees what
  // the frame handled, whoever queued it (window, page or script).
  struct Applied {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, ButtonDown, ButtonUp, Scroll } kind;
    float x = 0, y = 0;  // pointer and button events; the wheel's notches
    std::string_view key;
    int finger = -1;     // a finger's pointer event (down: began, up: ended or canceled); -1: the mouse calls
    int button = 0;      // ButtonDown / ButtonUp: 1 right, 2 middle
  };
  void setObserver(std::function<void(const Applied&)> observer) { observer_ = std::move(observer); }

  // ---- a tool over the game (the inspector) ----
  // `claim` is asked at each press with its point and button (0 the primary
  // pointer, 1 right, 2 middle; kWheel: this frame's wheel, at the mouse); a
  // claimed gesture, press to release, is the tool's: the game reads no press,
  // hold or release of that button and no touch of it, and a claimed wheel
  // reads 0. `keys` on hides key downs, ups and held keys from the next input
  // phase on (typing into the tool, flying its camera). The tool reads what
  // was applied from raw().
  static constexpr int kWheel = -1;
  void setPointerClaim(std::function<bool(Vector2 at, int button)> claim) { claim_ = std::move(claim); }
  void claimKeys(bool on) { claimKeys_ = on; }
  struct Button {
    bool pressed = false, held = false, released = false;
  };
  struct Raw {
    bool pressed = false, held = false, released = false, claimed = false;
    Vector2 position;
    std::vector<std::string> keysDown, keysHeld;
    Button buttons[2];                   // right, middle, as applied
    bool buttonClaimed[2] = {false, false};
    Vector2 scroll;                      // this frame's wheel, as applied
    bool scrollClaimed = false;
  };
  const Raw& raw() const { return raw_; }

  // ---- this frame ----
  bool pointerPressed() const { return pressed_; }    // went down this frame
  bool pointerHeld() const { return held_; }          // down at the end of the input phase
  bool pointerReleased() const { return released_; }  // went up this frame
  Vector3 pointerPosition() const { return {pos_.x, pos_.y, 0}; }
  // Where the last press began.
  Vector3 pointerPressPosition() const { return {pressPos_.x, pressPos_.y, 0}; }
  // The mouse while it is pressed or went up this frame (id -1), then the
  // fingers down or lifted this frame, in the order they came down.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int i) const { return touches_.at(static_cast<size_t>(i)); }
  // Button 0 is the primary pointer (pressed, held, released above); 1 right, 2 middle.
  bool mouseButtonDown(int button) const;
  bool mouseButtonHeld(int button) const;
  bool mouseButtonUp(int button) const;
  // The wheel this frame (notches; y up is away from the player).
  Vector2 scrollDelta() const { return scroll_; }
  // Whether this touch's events reach code as the primary pointer this frame
  // (the mouse, or the finger that holds it or let go of it this frame).
  bool drivesPointer(int fingerId) const {
    return fingerId == -1 || fingerId == primaryFinger_ || fingerId == liftedPrimary_;
  }

  bool keyDown(std::string_view key) const;
  bool keyHeld(std::string_view key) const;
  bool keyUp(std::string_view key) const;
  // Went down this frame with `modifiers` (KeyModifiers) held at that moment:
  // a quick chord whose modifier is down and up again within one frame still counts.
  bool keyDownWith(std::string_view key, int modifiers) const;
  bool anyKeyDown() const { return !down_.empty() || pressed_; }
  bool anyKey() const { return !heldKeys_.empty() || held_; }

  // Axes and buttons by the table's names (by default "Horizontal": left/right,
  // a/d; "Vertical": down/up, s/w): raw is -1, 0 or 1 from the keys held; the
  // smoothed value moves toward it at the axis' sensitivity and back to 0 at
  // its gravity (real time), reads 0 inside the dead zone. Unknown names read 0.
  float axisRaw(std::string_view name) const;
  float axis(std::string_view name) const;
  // A button is an axis' positive keys (by default "Fire1": left ctrl or
  // pointer, "Jump": space, "Submit": return, "Cancel": escape).
  bool buttonDown(std::string_view name) const;
  bool buttonHeld(std::string_view name) const;
  bool buttonUp(std::string_view name) const;

  void OnInput(Engine& e) override;
  int order() const override { return -1000; }

 private:
  enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, ButtonDown, ButtonUp, Scroll, Touch };
  struct Event {
    Kind kind;
    float x = 0, y = 0;
    std::string key;
    int finger = -1;
    TouchPhase phase = TouchPhase::Began;
    int modifiers = 0;  // key down: the platform's modifier state
    int button = 0;     // ButtonDown / ButtonUp: 1 right, 2 middle
  };
  int HeldModifiers() const;
  // Pointer events from the mouse calls (finger -1) or the primary finger.
  void applyPointer(Kind kind, Vector2 at);
  void applyMouse(Kind kind, Vector2 at);
  void applyTouch(const Event& ev);
  static Applied AppliedOf(const Event& ev);
  static bool Has(const std::vector<std::string>& v, std::string_view k);
  std::vector<Event> queue_;
  std::vector<Event> later_;  // releases queued since the last frame, for the frame after next
  std::vector<Event> due_;    // releases for the coming frame
  bool pressed_ = false, held_ = false, released_ = false;
  Vector2 pos_, pressPos_;
  // The mouse calls' own press as a touch (the primary finger drives the
  // pointer too, but is listed under its own id).
  Touch mouse_;
  bool mouseListed_ = false;
  Vector2 mouseFrom_;  // where the mouse was at the start of the frame
  int primaryFinger_ = -1;
  int liftedPrimary_ = -1;  // the primary finger that lifted this frame
  std::vector<Touch> fingers_;  // down, or lifted this frame
  std::vector<Vector2> fingerFrom_;  // fingers_[i]'s position at the start of the frame
  std::vector<Touch> touches_;  // what touch(i) reads: the mouse, then fingers_
  std::vector<std::string> down_, up_, heldKeys_;
  std::vector<int> downModifiers_;  // per down_ entry: the modifiers held as it went down
  const InputAxis* FindAxis(std::string_view name, size_t* index = nullptr) const;
  float RawOf(const InputAxis& a) const;
  bool KeyState(std::string_view key, int which) const;  // 0 down, 1 held, 2 up
  std::vector<InputAxis> axes_;
  std::vector<float> values_;  // smoothed, one per axis
  std::function<void(const Applied&)> observer_;
  std::function<bool(Vector2, int)> claim_;
  bool claimKeys_ = false, claimed_ = false, keysHidden_ = false;
  Button buttons_[2];  // right, middle, as applied
  Button seen_[2];     // what the game reads of them (nothing of a claimed gesture)
  bool buttonClaimed_[2] = {false, false};
  Vector2 scroll_;
  int claimedFinger_ = -1;  // the claimed gesture's finger (the primary one lets go of its id as it lifts)
  Raw raw_;
  void applyClaims();
};

// Static access to the current engine's input.
class Input {
 public:
  // Button 0 is the primary pointer, 1 the right button, 2 the middle one;
  // others read as not pressed.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  // The wheel this frame, in notches (y up is away from the player); 0 while a tool over the game takes it.
  static Vector2 mouseScrollDelta();
  static int touchCount();
  // Touch i of touchCount(); an empty touch (id -1, stationary) out of range.
  static Touch GetTouch(int i);
  static bool GetKeyDown(std::string_view key);
  static bool GetKey(std::string_view key);
  static bool GetKeyUp(std::string_view key);
  static bool anyKey();
  static bool anyKeyDown();
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  // The current engine's input system (created on first use).
  static InputSystem& system();
};

}  // namespace eng
