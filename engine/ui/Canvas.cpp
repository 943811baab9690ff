/*
 * Fits root canvases to the screen, lays out their trees and gathers a tree's graphics in drawing
 * order. Enabling a canvas registers it and lays it out at once. Layout takes its scale from the
 * CanvasScaler beside the root canvas, then goes down the tree so that parents are placed before
 * their children.
 */
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/CanvasRegistry.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

CG_DEFINE_TYPE(Canvas, Behaviour, "Canvas") {
  b.designerTime();  // drawn in a designer-time load
  b.field("renderMode", &Canvas::renderMode);
  b.field("sortingOrder", &Canvas::sortingOrder);
}

CG_DEFINE_TYPE(CanvasScaler, Behaviour, "CanvasScaler") {
  b.designerTime();  // drawn in a designer-time load
  b.field("uiScaleMode", &CanvasScaler::uiScaleMode);
  b.field("scaleFactor", &CanvasScaler::scaleFactor);
  b.field("referenceResolution", &CanvasScaler::referenceResolution);
  b.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

// The blend runs on base-2 logarithms, so a doubled width and a halved height cancel out at 0.5.
// With an 800x600 reference, a 1600x600 screen gives lw = 1 and lh = 0: match 0 returns 2, match 1
// returns 1 and 0.5 about 1.41. Sizes of zero or less return 1 before they reach the division or
// the logarithm.
float CanvasScaler::ComputeScaleFactor(float w, float h) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
  float lw = std::log2(w / referenceResolution.x);
  float lh = std::log2(h / referenceResolution.y);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(lw + (lh - lw) * m);
}

// The search starts at the parent, so the canvas does not count itself. A disabled canvas further
// up still makes this one nested.
bool Canvas::isRootCanvas() const {
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (p->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

float Canvas::scaleFactor() const {
  // A nested canvas takes the factor of the nearest canvas above, which asks upward in turn; a
  // CanvasScaler on the nested object is not consulted.
  if (!isRootCanvas()) {
    for (Transform* p = transform().parent(); p; p = p->parent())
      if (auto* c = p->gameObject().GetComponent<Canvas>()) return c->scaleFactor();
  }
  auto* s = GetComponent<CanvasScaler>();
  return s ? s->ComputeScaleFactor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) : 1;
}

Rect Canvas::pixelRect() const {
  return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

namespace {
void LayoutChildren(Transform& t) {
  // The group arranges its children before each child's own ApplyLayout and before the descent.
  // Children without a RectTransform are still descended into.
  if (auto* g = t.gameObject().GetComponent<HorizontalLayoutGroup>()) g->Arrange();
  for (Transform* c : t.children()) {
    if (auto* rt = c->gameObject().GetComponent<RectTransform>()) rt->ApplyLayout();
    LayoutChildren(*c);
  }
}
}  // namespace

void Canvas::Layout() {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) rt = gameObject().AddComponent<RectTransform>();
  if (isRootCanvas()) {
    float s = scaleFactor();
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    // Size times scale gives the screen again: at 1600x1200 with s = 2 the rectangle is 800x600
    // units. The pivot is central, hence the position at half the screen.
    rt->sizeDelta = {w / s, h / s};
    Transform& t = transform();
    t.setLocalPosition({w * 0.5f, h * 0.5f, 0});
    t.setLocalRotation(Quaternion::identity());
    t.setLocalScale({s, s, s});
  } else {
    rt->ApplyLayout();
  }
  LayoutChildren(transform());
}

void Canvas::OnEnabled() {
  if (auto* r = CanvasRegistry::Get(this)) r->Add(*this);
  // Pointer events need the event system once any canvas exists.
  if (Engine* e = Engine::CurrentOrNull()) e->System<UIEventSystem>();
  Layout();
}

void Canvas::OnDisabled() {
  // Find, unlike Get, does not make a registry just to remove from it.
  if (auto* r = CanvasRegistry::Find(this)) r->Remove(*this);
}

void CollectGraphics(Transform& t, std::vector<Graphic*>& out) {
  SceneObject& o = t.gameObject();
  // An inactive object hides its whole subtree, while a disabled graphic hides only itself.
  // Results are appended to `out`, which is not cleared here.
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) out.push_back(g);
  for (Transform* ch : t.children()) CollectGraphics(*ch, out);
}

}  // namespace eng
