/*
 * Routes pointer input to the behaviours under it. Process lays out the canvases, finds the
 * topmost graphic at the point and climbs from it to a receiver, which gets the down, up and click
 * hooks through SendTo. State for each pointer id lives in pointers_ between calls, so a release
 * can be matched with its press. Hooks run in the middle of Process and may change that list, so
 * entries are looked up again by id.
 */
#include "engine/ui/EventSystem.hpp"

#include <algorithm>
#include <utility>

#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasRegistry.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

void LayoutAllCanvases(Engine&) {
  auto* reg = CanvasRegistry::Find();
  if (!reg) return;
  // Roots are enough, because Layout goes down into nested canvases itself.
  for (Canvas* c : reg->RootsInDrawOrder()) c->Layout();
}

namespace {

bool IsPlainUiPart(const Component& c) {
  return dynamic_cast<const Graphic*>(&c) || dynamic_cast<const Canvas*>(&c) || dynamic_cast<const CanvasScaler*>(&c);
}

// The object that takes pointer events for a hit on `hit`: the nearest one
// upward carrying a behaviour that is not just a graphic or a canvas.
SceneObject* Receiver(SceneObject* hit) {
  // A hit on a button's text child has only a graphic there, so the climb goes on to the object
  // with the Button. Disabled behaviours also end the climb; SendTo then passes over them.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    for (auto& c : t->gameObject().components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !IsPlainUiPart(*b)) return &t->gameObject();
  }
  return nullptr;
}

template <class F>
void SendTo(Engine& e, SceneObject* o, const char* hook, F&& f) {
  if (!o) return;
  std::vector<Behaviour*> bs;
  o->GetComponents(bs);
  // The behaviours are held as Refs taken before the first call, and each is checked just before
  // its own. One that an earlier hook disabled, or whose Ref has become null, gets no call.
  std::vector<Ref<Behaviour>> refs(bs.begin(), bs.end());
  for (auto& r : refs) {
    Behaviour* b = r.get();
    if (!b || !b->isActiveAndEnabled()) continue;
    e.Guard(*b, hook, [&] { f(*b); });
  }
}

}  // namespace

// Tests the rectangles as they were last laid out; callers that need current ones run
// LayoutAllCanvases first, as ReceiverAt and Process do.
std::vector<Graphic*> UIEventSystem::RaycastAll(Engine&, Vector2 screen) {
  std::vector<Graphic*> hits;
  auto* reg = CanvasRegistry::Find();
  if (!reg) return hits;
  for (Canvas* c : reg->RootsInDrawOrder()) {
    std::vector<Graphic*> gs;
    CollectGraphics(c->transform(), gs);
    for (Graphic* g : gs) {
      if (!g->raycastTarget) continue;
      RectTransform* rt = g->rectTransform();
      if (rt && rt->ContainsScreenPoint(screen)) hits.push_back(g);
    }
  }
  std::reverse(hits.begin(), hits.end());  // topmost first
  return hits;
}

// Any raycast target counts here, even one with no receiver above it, so this can be true where
// ReceiverAt returns null.
bool UIEventSystem::IsPointerOverUI(Engine& e, Vector2 screen) { return !RaycastAll(e, screen).empty(); }

SceneObject* UIEventSystem::ReceiverAt(Engine& e, Vector2 screen) {
  LayoutAllCanvases(e);
  std::vector<Graphic*> hits = RaycastAll(e, screen);
  return hits.empty() ? nullptr : Receiver(&hits.front()->gameObject());
}

UIEventSystem::Pointer& UIEventSystem::PointerOf(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return p;
  // Adding an entry can move the others, so a Pointer reference taken earlier must not be used
  // after this call.
  Pointer& p = pointers_.emplace_back();
  p.id = id;
  p.data.pointerId = id;
  return p;
}

// Returns true only for a press that found a receiver; moves and releases return false. Press and
// release may come in the same call, and then both halves run.
bool UIEventSystem::Process(Engine& e, int pointerId, Vector2 pos, bool down, bool up) {
  if (pointerId != -1 && !down) {
    // A finger that holds nothing has no state to update.
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == pointerId; });
    if (it == pointers_.end() || !it->pressed) return false;
  }
  Pointer& ptr = PointerOf(pointerId);
  // Plain hovering only records the position, which saves a layout and a raycast and keeps the
  // next delta right.
  if (!down && !up && !ptr.pressed) {
    ptr.last = pos;
    return false;
  }
  LayoutAllCanvases(e);
  PointerEventData& data = ptr.data;
  data.delta = pos - ptr.last;
  data.position = pos;
  ptr.last = pos;
  std::vector<Graphic*> hits = RaycastAll(e, pos);
  SceneObject* hitObj = hits.empty() ? nullptr : &hits.front()->gameObject();
  data.pointerCurrentRaycast = hitObj;
  SceneObject* target = Receiver(hitObj);
  const bool took = down && target;
  // A press on empty space is recorded too, with a null target, so dragging onto a button and
  // releasing there does not click it.
  if (down) {
    data.pressPosition = pos;
    data.used = false;
    data.eligibleForClick = true;
    data.pointerPress = target;
    ptr.pressed = true;
    SendTo(e, target, "OnPointerDown", [&](Behaviour& b) { b.OnPointerDown(data); });
  }
  // A handler may have fed another pointer: the list may have grown under `ptr`.
  Pointer& after = PointerOf(pointerId);
  if (up && after.pressed) {
    PointerEventData& d = after.data;
    SceneObject* pressedOn = d.pointerPress.get();
    SendTo(e, pressedOn, "OnPointerUp", [&](Behaviour& b) { b.OnPointerUp(d); });
    // A click needs the release to resolve to the same receiver, not the same graphic: pressing a
    // button's text and releasing on its background still clicks. A hook can cancel the click by
    // clearing eligibleForClick.
    if (pressedOn && pressedOn == target && d.eligibleForClick) {
      d.clickCount = 1;
      d.clickTime = Time::unscaledTime();
      SendTo(e, pressedOn, "OnPointerClick", [&](Behaviour& b) { b.OnPointerClick(d); });
    }
    Pointer& done = PointerOf(pointerId);
    done.data.pointerPress = nullptr;
    done.data.eligibleForClick = false;
    done.pressed = false;
    // Entries other than -1 last only while pressed. The PointerOf call above guarantees that the
    // entry exists, so the search cannot give end() to erase.
    if (pointerId != -1)
      pointers_.erase(std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == pointerId; }));
  }
  return took;
}

void UIEventSystem::ReleaseFingersNotIn(Engine& e, const std::vector<int>& live) {
  // Gathered first because Process erases entries from pointers_, which would break a loop over
  // it. Each finger is released at its last known position, so this can still end in a click.
  std::vector<std::pair<int, Vector2>> dropped;
  for (const Pointer& p : pointers_)
    if (p.id != -1 && p.pressed && std::find(live.begin(), live.end(), p.id) == live.end())
      dropped.emplace_back(p.id, p.last);
  for (auto& [id, at] : dropped) Process(e, id, at, false, true);
}

void UIEventSystem::OnDraw(Engine& e) { LayoutAllCanvases(e); }

// Held presses are forgotten without an OnPointerUp.
void UIEventSystem::OnSceneUnloading(Engine&, Scene&) { pointers_.assign(1, Pointer{}); }

}  // namespace eng
