#include "engine/ui/EventSystem.hpp"

#include <algorithm>

#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasRegistry.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

void LayoutAllCanvases(Engine&) {
  auto* reg = CanvasRegistry::Find();
  if (!reg) return;
  for (Canvas* c : reg->RootsInDrawOrder()) c->Layout();
}

namespace {

bool IsPlainUiPart(const Component& c) {
  return dynamic_cast<const Graphic*>(&c) || dynamic_cast<const Canvas*>(&c) || dynamic_cast<const CanvasScaler*>(&c);
}

// The object that takes pointer events for a hit on `hit`: the nearest one
// upward carrying a behaviour that is not just a graphic or a canvas.
SceneObject* Receiver(SceneObject* hit) {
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
  std::vector<Ref<Behaviour>> refs(bs.begin(), bs.end());
  for (auto& r : refs) {
    Behaviour* b = r.get();
    if (!b || !b->isActiveAndEnabled()) continue;
    e.Guard(*b, hook, [&] { f(*b); });
  }
}

}  // namespace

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

bool UIEventSystem::IsPointerOverUI(Engine& e, Vector2 screen) { return !RaycastAll(e, screen).empty(); }

SceneObject* UIEventSystem::ReceiverAt(Engine& e, Vector2 screen) {
  LayoutAllCanvases(e);
  std::vector<Graphic*> hits = RaycastAll(e, screen);
  return hits.empty() ? nullptr : Receiver(&hits.front()->gameObject());
}

bool UIEventSystem::Process(Engine& e, Vector2 pos, bool down, bool up) {
  if (!down && !up && !pressed_) {
    last_ = pos;
    return false;
  }
  LayoutAllCanvases(e);
  data_.delta = pos - last_;
  data_.position = pos;
  last_ = pos;
  std::vector<Graphic*> hits = RaycastAll(e, pos);
  SceneObject* hitObj = hits.empty() ? nullptr : &hits.front()->gameObject();
  data_.pointerCurrentRaycast = hitObj;
  SceneObject* target = Receiver(hitObj);
  const bool took = down && target;
  if (down) {
    data_.pressPosition = pos;
    data_.used = false;
    data_.eligibleForClick = true;
    data_.pointerPress = target;
    pressed_ = true;
    SendTo(e, target, "OnPointerDown", [&](Behaviour& b) { b.OnPointerDown(data_); });
  }
  if (up && pressed_) {
    SceneObject* pressedOn = data_.pointerPress.get();
    SendTo(e, pressedOn, "OnPointerUp", [&](Behaviour& b) { b.OnPointerUp(data_); });
    if (pressedOn && pressedOn == target && data_.eligibleForClick) {
      data_.clickCount = 1;
      data_.clickTime = Time::unscaledTime();
      SendTo(e, pressedOn, "OnPointerClick", [&](Behaviour& b) { b.OnPointerClick(data_); });
    }
    data_.pointerPress = nullptr;
    data_.eligibleForClick = false;
    pressed_ = false;
  }
  return took;
}

void UIEventSystem::OnDraw(Engine& e) { LayoutAllCanvases(e); }

void UIEventSystem::OnSceneUnloading(Engine&, Scene&) {
  data_ = PointerEventData{};
  pressed_ = false;
}

}  // namespace eng
