/*
 * Turns the input that an engine applies into script text that can be replayed. The constructor
 * hooks an observer into the input system, and each applied event is appended to events_ with the
 * frame number and play time set by the latest BeginFrame, so BeginFrame has to run before that
 * frame's input is applied. BeginFrame also compares the screen with the values of the previous
 * frame and appends what changed. The list stays raw: Text() folds presses and releases into taps
 * or key presses and drops redundant moves each time it is called, without altering events_.
 */
#include "app/runner/InputRecorder.hpp"

#include <cmath>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "app/runner/GameRunner.hpp"
#include "engine/pointer/PointerRouter.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/storage/AtomicFile.hpp"

namespace colorgame {

namespace {

// "1.25", "3": up to six decimals, rounded to the nearest. A replay feeds an
// event once play time is within a microsecond of it, so rounding never
// moves an event to another frame.
std::string Num(double v, int decimals = 6) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  std::string s = text;
  // Zeros are trimmed only behind a decimal point, so a whole number such as 100 keeps its own:
  // 1.250000 becomes 1.25, and 3.000000 becomes "3." and then "3".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A tiny negative value rounds to -0.000000 and is trimmed to "-0", which is written as plain
  // zero.
  return s == "-0" ? "0" : s;
}

// The shortest text that reads back as the same float: a replay's pointer is exactly where it was.
std::string Pixels(float v) {
  char text[32];
  // Nine significant digits identify any float, so the search ends there. Text with an exponent is
  // passed over: 720 gives 7e+02, then 7.2e+02, then 720, which is taken.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
    if (!std::strchr(text, 'e') && std::strtof(text, nullptr) == v) break;
  }
  return text;
}

const char* OrientationName(eng::ScreenOrientation o) {
  switch (o) {
    case eng::ScreenOrientation::PortraitUpsideDown: return "portrait-upside-down";
    case eng::ScreenOrientation::LandscapeLeft: return "landscape-left";
    case eng::ScreenOrientation::LandscapeRight: return "landscape-right";
    default: return "portrait";
  }
}

std::string SafeAreaText() {
  eng::Rect r = eng::Screen::safeArea();
  return Pixels(r.x) + " " + Pixels(r.y) + " " + Pixels(r.width) + " " + Pixels(r.height);
}

}  // namespace

InputRecorder::InputRecorder(eng::Engine& e, std::vector<std::string> header) : e_(e), header_(std::move(header)) {
  // The observer captures `this`, which is why the class cannot be copied and why the destructor
  // has to remove it.
  e_.System<eng::InputSystem>().setObserver([this](const eng::InputSystem::Applied& a) { OnApplied(a); });
  // These starting values are the baseline for the first BeginFrame, which then notes only what
  // changed since construction.
  width_ = eng::Screen::width(), height_ = eng::Screen::height();
  orientation_ = OrientationName(eng::Screen::orientation());
  safeArea_ = SafeAreaText();
}

InputRecorder::~InputRecorder() {
  // Clears the observer so that no later input calls into a destroyed recorder. The engine has to
  // outlive the recorder, but its input system may already be gone.
  if (auto* in = e_.FindSystem<eng::InputSystem>()) in->setObserver({});
}

void InputRecorder::BeginFrame(double playTime) {
  // Frame numbers rise by one per call. Text() relies on this when it tests for "the frame after"
  // with frame + 1.
  ++frame_;
  time_ = playTime;
  const int w = eng::Screen::width(), h = eng::Screen::height();
  const std::string orientation = OrientationName(eng::Screen::orientation()), safe = SafeAreaText();
  if (eng::Screen::isMobilePlatform()) {
    // A turn brings its own size and safe area.
    if (orientation != orientation_)
      events_.push_back({frame_, time_, Event::Kind::Line, {}, "orient " + orientation, {}});
    else if (safe != safeArea_)
      events_.push_back({frame_, time_, Event::Kind::Line, {}, "safe-area " + safe, {}});
  } else if (w != width_ || h != height_) {
    events_.push_back({frame_, time_, Event::Kind::Line, {}, "resize " + std::to_string(w) + " " + std::to_string(h), {}});
  }
  // All four values are stored whichever branch ran, so a change is noted once and not again on
  // the next frame.
  width_ = w, height_ = h, orientation_ = orientation, safeArea_ = safe;
}

// Gives a name only when a replay can find the same object by it: something is hit, its name is
// not empty, no other object shares it, and a tap at its own screen point reaches it. Otherwise
// the press stays in pixels.
std::optional<std::string> InputRecorder::TapNameAt(eng::Vector2 p) const {
  // What a tap here reaches, by the router's own ranking (UI, 2D, 3D).
  auto receiver = [this](eng::Vector2 at) { return eng::PointerRouter::TapReceiverAt(e_, at).object; };
  eng::SceneObject* hit = receiver(p);
  if (!hit || hit->name().empty()) return std::nullopt;
  int named = 0;
  // Only one match or more than one matters, so the visitor returns false as soon as it has
  // counted two.
  e_.visitObjects(true, [&](eng::SceneObject& o) {
    named += o.name() == hit->name();
    return named < 2;
  });
  if (named != 1) return std::nullopt;
  // A replay acts at the object's screen point: it must reach the same object.
  auto at = ScreenPointOf(e_, hit->name());
  // An object whose screen point is covered by another one fails here, even though the player hit
  // it at a free spot.
  if (!at || receiver(*at) != hit) return std::nullopt;
  return hit->name();
}

void InputRecorder::OnApplied(const eng::InputSystem::Applied& a) {
  using K = eng::InputSystem::Applied::Kind;
  // Applied events count y from the bottom and scripts count it from the top: at height 1280, y
  // 280 becomes 1000.
  const eng::Vector2 topLeft{a.x, static_cast<float>(eng::Screen::height()) - a.y};
  switch (a.kind) {
    case K::PointerDown: {
      Event ev{frame_, time_, Event::Kind::Down, topLeft, {}, {}, a.finger};
      // The router works from the bottom-left corner, so the lookup takes the event's own point
      // and not the flipped one.
      if (auto name = TapNameAt({a.x, a.y})) ev.tapName = *name;
      events_.push_back(std::move(ev));
      break;
    }
    case K::PointerMove: events_.push_back({frame_, time_, Event::Kind::Move, topLeft, {}, {}, a.finger}); break;
    case K::PointerUp: events_.push_back({frame_, time_, Event::Kind::Up, topLeft, {}, {}, a.finger}); break;
    case K::KeyDown: events_.push_back({frame_, time_, Event::Kind::KeyDown, {}, std::string(a.key), {}}); break;
    case K::KeyUp: events_.push_back({frame_, time_, Event::Kind::KeyUp, {}, std::string(a.key), {}}); break;
    case K::ButtonDown:
    case K::ButtonUp: {
      const std::string what = std::string(a.button == 1 ? "r" : "m") + (a.kind == K::ButtonDown ? "down " : "up ");
      events_.push_back({frame_, time_, Event::Kind::Line, {}, what + Pixels(topLeft.x) + " " + Pixels(topLeft.y), {}});
      break;
    }
    case K::Scroll:
      if (a.y != 0) events_.push_back({frame_, time_, Event::Kind::Line, {}, "wheel " + Num(a.y, 3), {}});
      break;
  }
}

std::string InputRecorder::Text() const {
  std::ostringstream out;
  for (const std::string& h : header_) out << h << "\n";
  auto line = [&](double t, const std::string& what) { out << Num(t) << " " << what << "\n"; };
  auto xy = [](eng::Vector2 p) { return Pixels(p.x) + " " + Pixels(p.y); };
  // Marks later events already covered by an earlier line, so that the loop passes over them.
  std::vector<bool> done(events_.size(), false);
  std::map<int, eng::Vector2> pointer;  // where the replay's pointer (or finger) is
  // NAN stands for an unknown position. It equals nothing, itself included, so the first move of a
  // pointer, or the first after a named tap, is never dropped as redundant.
  auto at = [&](int finger) -> eng::Vector2& { return pointer.try_emplace(finger, eng::Vector2{NAN, NAN}).first->second; };
  auto ptr = [](const char* what, int finger) { return std::string(what) + (finger >= 0 ? "#" + std::to_string(finger) : ""); };
  auto same = [&](size_t i, Event::Kind k, int finger) { return events_[i].kind == k && events_[i].finger == finger; };
  for (size_t i = 0; i < events_.size(); ++i) {
    if (done[i]) continue;
    const Event& ev = events_[i];
    switch (ev.kind) {
      case Event::Kind::Line: line(ev.time, ev.text); break;
      case Event::Kind::KeyDown: {
        // Released the frame after, before anything else of that frame: a press.
        size_t j = i + 1;
        while (j < events_.size() && events_[j].frame == ev.frame) ++j;
        if (j < events_.size() && events_[j].frame == ev.frame + 1 && events_[j].kind == Event::Kind::KeyUp &&
            events_[j].text == ev.text) {
          done[j] = true;
          line(ev.time, "key " + ev.text);
        } else {
          // The release is not marked done here, so the loop writes it as a keyup line of its own
          // when it gets there.
          line(ev.time, "keydown " + ev.text);
        }
        break;
      }
      case Event::Kind::KeyUp: line(ev.time, "keyup " + ev.text); break;
      case Event::Kind::Down: {
        // A tap: released near the press, soon, with any moves in between near it too.
        const int f = ev.finger;
        size_t up = i + 1;
        bool near = true;
        // Looks for this finger's release and passes over other fingers and keys. A second press
        // of the same finger also ends the search, and then there is no tap.
        while (up < events_.size() && !same(up, Event::Kind::Up, f) && !same(up, Event::Kind::Down, f)) {
          // One move beyond the limit settles it: a finger that strays and comes back is written
          // as a drag.
          if (same(up, Event::Kind::Move, f)) near &= (events_[up].pos - ev.pos).magnitude() <= kTapSlopPixels;
          ++up;
        }
        // The bound on `up` is tested before events_[up] is read, as the recording may end while
        // the finger is down. A press at 1.0 s released in place at 1.4 s is a tap; released at
        // 1.6 s it is not.
        const bool tap = !ev.tapName.empty() && near && up < events_.size() && same(up, Event::Kind::Up, f) &&
                         (events_[up].pos - ev.pos).magnitude() <= kTapSlopPixels &&
                         events_[up].time - ev.time <= kTapMaxSeconds;
        if (!tap) {
          line(ev.time, ptr("down", f) + " " + xy(ev.pos));
          at(f) = ev.pos;
          break;
        }
        for (size_t k = i + 1; k < up; ++k)
          if (same(k, Event::Kind::Move, f)) done[k] = true;
        done[up] = true;
        // `tap` releases at the next frame, before that frame's other events.
        size_t firstOfNext = up;
        while (firstOfNext > 0 && events_[firstOfNext - 1].frame == events_[up].frame &&
               events_[firstOfNext - 1].kind != Event::Kind::Line)
          --firstOfNext;
        // A press in frame 20 whose release comes first in frame 21 becomes one `tap` line. A
        // release in frame 23 needs separate down and up lines to keep its length.
        if (events_[up].frame == ev.frame + 1 && firstOfNext == up) {
          line(ev.time, ptr("tap", f) + " @" + ev.tapName);
        } else {
          line(ev.time, ptr("down", f) + " @" + ev.tapName);
          // This line can come before lines with an earlier time. ParseInputScript sorts by time,
          // so the file need not be in order.
          line(events_[up].time, ptr("up", f) + " @" + ev.tapName);
        }
        at(f) = {NAN, NAN};  // at the object's point, wherever that is now
        break;
      }
      case Event::Kind::Move: {
        // Only the last of a frame's moves counts; a move to where the pointer is adds nothing.
        const int f = ev.finger;
        bool later = false;
        for (size_t k = i + 1; k < events_.size() && events_[k].frame == ev.frame && !later; ++k) {
          if (events_[k].finger != f || done[k]) continue;
          // A press or release of the same finger ends the search: the move before it is kept,
          // because a later move does not replace it.
          if (events_[k].kind != Event::Kind::Move) break;
          later = true;
        }
        if (later) break;
        if (ev.pos.x == at(f).x && ev.pos.y == at(f).y) break;
        line(ev.time, ptr("move", f) + " " + xy(ev.pos));
        at(f) = ev.pos;
        break;
      }
      case Event::Kind::Up:
        line(ev.time, ptr("up", ev.finger) + " " + xy(ev.pos));
        at(ev.finger) = ev.pos;
        break;
    }
  }
  return out.str();
}

bool InputRecorder::Write(const std::string& path, std::string* why) const {
  // The whole script is built anew on each call. `why` may be null and is set only on failure.
  eng::Status s = eng::WriteFileAtomic(eng::RealFileSystem(), path, Text());
  if (!s.ok() && why) *why = s.error().text;
  return s.ok();
}

}  // namespace colorgame
