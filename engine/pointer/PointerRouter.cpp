/*
 * Turns a screen point into the object it hits and delivers pointer input to UI and world objects.
 * OnInput hands presses to the UI event system and stores in uiTookPress_ whether the primary one
 * was consumed; OnTaps reads that flag, so the input phase has to run before the taps phase of the
 * same frame. WorldTapAt serves both OnTaps and the TapReceiverAt query, so the two agree on the
 * world target. InspectAt goes its own way, testing rectangles and bounds without asking whether
 * anything listens.
 */
#include "engine/pointer/PointerRouter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/input/Input.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/PickOrder.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasRegistry.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/EventSystem.hpp"

namespace eng {

namespace {
// The comma operator drops the call's result and yields true, so registration happens as a side
// effect of initialising this constant.
[[maybe_unused]] const bool kRegistered = (Engine::AddStartingSystem([](Engine& e) { e.System<PointerRouter>(); }), true);

// Layer 2 takes no picks, as it takes no default ray casts.
constexpr int kIgnoreRaycastLayer = 2;
}  // namespace

// A 2D target returns before the 3D cast runs, so it wins even over a collider nearer the camera.
// Without a main camera the target stays empty.
PointerTarget PointerRouter::WorldTapAt(Engine& e, Vector2 screen) {
  PointerTarget t;
  Camera* cam = Camera::main();
  if (!cam) return t;
  if (auto* w2 = e.FindSystem<Physics2DWorld>()) {
    Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    if (Collider2D* c = w2->TapTarget({w.x, w.y})) {
      t.via = PointerTarget::Via::World2D;
      t.collider2D = c;
      t.object = &c->gameObject();
      return t;
    }
  }
  if (auto* w3 = e.FindSystem<PhysicsWorld>()) {
    const Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    // Clears bit 2 only: a culling mask of 0b1111 becomes 0b1011.
    const int mask = cam->cullingMask & ~(1 << kIgnoreRaycastLayer);
    const float reach = cam->farClipPlane - cam->nearClipPlane;
    // As in 2D, a collider nothing on which listens for taps does not hide one behind it.
    for (const RaycastHit& h : w3->RaycastAll(ray.origin, ray.direction, reach, mask, true))
      if (h.collider && h.collider->gameObject().takesTaps()) {
        // The first listening hit ends the search, so picking the nearest one relies on the order
        // of RaycastAll's list.
        t.via = PointerTarget::Via::World3D;
        t.collider3D = h.collider;
        t.object = &h.collider->gameObject();
        return t;
      }
  }
  return t;
}

PointerTarget PointerRouter::TapReceiverAt(Engine& e, Vector2 screen) {
  if (e.FindSystem<UIEventSystem>())
    if (SceneObject* o = UIEventSystem::ReceiverAt(e, screen)) return {PointerTarget::Via::UI, o, nullptr, nullptr};
  return WorldTapAt(e, screen);
}

namespace {

// The last rectangle drawn over `at` in the subtree, children after parents.
SceneObject* TopRectAt(Transform& t, Vector2 at, const Canvas& root) {
  SceneObject& o = t.gameObject();
  // Checking activeSelf is enough: the walk stops at an inactive parent, and InspectAt has checked
  // the root's whole ancestry.
  if (!o.activeSelf()) return nullptr;
  SceneObject* hit = nullptr;
  // The root canvas's own rectangle is left out; otherwise it would claim every point inside it
  // and hide the sprites and meshes there.
  if (auto* rt = o.GetComponent<RectTransform>(); rt && &o != &root.gameObject()) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    const float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
    if (at.x >= x0 && at.x <= x1 && at.y >= y0 && at.y <= y1) hit = &o;
  }
  // A later hit replaces an earlier one, and a child counts even where it sticks out of its
  // parent's rectangle.
  for (Transform* child : t.children())
    if (SceneObject* h = TopRectAt(*child, at, root)) hit = h;
  return hit;
}

// Where the ray enters the box, or a negative number when it misses.
float RayBoxDistance(const Ray& r, const Bounds& b) {
  // Narrows the interval [near, far] along the ray axis by axis. From x = 0 along +x, a box
  // spanning x 2 to 5 gives near 2, far 5 and returns 2. Since near starts at 0, an origin inside
  // the box returns 0 and a box behind it misses.
  float near = 0, far = std::numeric_limits<float>::max();
  const Vector3 lo = b.min(), hi = b.max();
  const float o[3] = {r.origin.x, r.origin.y, r.origin.z}, d[3] = {r.direction.x, r.direction.y, r.direction.z};
  const float a[3] = {lo.x, lo.y, lo.z}, z[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces can't be divided by d; it misses unless its origin
    // already lies between them.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < a[i] || o[i] > z[i]) return -1;
      continue;
    }
    float t0 = (a[i] - o[i]) / d[i], t1 = (z[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return -1;
  }
  return near;
}

}  // namespace

PointerTarget PointerRouter::InspectAt(Engine&, Vector2 screen) {
  PointerTarget t;
  if (auto* canvases = CanvasRegistry::Find()) {
    const auto roots = canvases->RootsInDrawOrder();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
      if ((*it)->gameObject().activeInHierarchy())
        if (SceneObject* o = TopRectAt((*it)->transform(), screen, **it)) return {PointerTarget::Via::UI, o, nullptr, nullptr};
  }
  Camera* cam = Camera::main();
  auto* reg = RenderRegistry::Find();
  if (!cam || !reg) return t;
  const Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  const Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
  SceneObject* sprite = nullptr;
  PickOrder spriteOrder;
  SceneObject* mesh = nullptr;
  float meshDistance = std::numeric_limits<float>::max();
  for (Renderer* r : reg->renderers()) {
    if (!r->isActiveAndEnabled()) continue;
    SceneObject& o = r->gameObject();
    const Bounds b = r->bounds();
    if (dynamic_cast<SpriteRenderer*>(r)) {
      const Vector3 lo = b.min(), hi = b.max();
      if (w.x < lo.x || w.x > hi.x || w.y < lo.y || w.y > hi.y) continue;
      const PickOrder po = PickOrder::Of(o);
      // The smaller PickOrder wins, and on a tie the sprite found first stays.
      if (!sprite || po < spriteOrder) sprite = &o, spriteOrder = po;
    } else if (r->mesh()) {
      const float d = RayBoxDistance(ray, b);
      if (d >= 0 && d < meshDistance) mesh = &o, meshDistance = d;
    }
  }
  // Any sprite hit beats any mesh hit, whatever their depths.
  if (sprite) return {PointerTarget::Via::Sprite, sprite, nullptr, nullptr};
  if (mesh) return {PointerTarget::Via::Mesh, mesh, nullptr, nullptr};
  return t;
}

void PointerRouter::OnInput(Engine& e) {
  // Reset before the early return, so that without a UI system an old true can't block world taps
  // in OnTaps.
  uiTookPress_ = false;
  InputSystem* in = e.FindSystem<InputSystem>();
  UIEventSystem* ui = e.FindSystem<UIEventSystem>();
  if (!in || !ui) return;
  Vector3 p = in->pointerPosition();
  uiTookPress_ = ui->Process(e, {p.x, p.y}, in->pointerPressed(), in->pointerReleased());
  // The other fingers each press and release on their own (a stick held while a button is tapped).
  std::vector<int> live;
  for (int i = 0; i < in->touchCount(); ++i) {
    const Touch& t = in->touch(i);
    // The finger that drives the primary pointer was already processed above; a second pass would
    // deliver its press twice.
    if (in->drivesPointer(t.fingerId)) continue;
    const bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (!lifted) live.push_back(t.fingerId);
    ui->Process(e, t.fingerId, t.position, t.phase == TouchPhase::Began, lifted);
  }
  ui->ReleaseFingersNotIn(e, live);
}

void PointerRouter::OnTaps(Engine& e) {
  auto* in = e.FindSystem<InputSystem>();
  if (!in || !in->pointerPressed() || uiTookPress_) return;
  // Uses where the press happened, as the pointer may have moved since.
  Vector3 s = in->pointerPressPosition();
  PointerTarget t = WorldTapAt(e, {s.x, s.y});
  if (!t) return;
  // Targets are collected first because an OnTapped hook may change the component list or destroy
  // a behaviour; each reference is checked again before its call.
  std::vector<Ref<Behaviour>> targets;
  for (auto& comp : t.object->components())
    if (Behaviour* b = AsBehaviour(comp.get()); b && b->isActiveAndEnabled()) targets.emplace_back(b);
  for (auto& r : targets) {
    Behaviour* b = r.get();
    if (b && b->isActiveAndEnabled()) e.Guard(*b, "OnTapped", [&] { b->OnTapped(); });
  }
}

}  // namespace eng
