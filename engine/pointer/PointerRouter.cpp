#include "engine/pointer/PointerRouter.hpp"

#include <vector>

#include "engine/input/Input.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/EventSystem.hpp"

namespace eng {

namespace {
[[maybe_unused]] const bool kRegistered = (Engine::AddStartingSystem([](Engine& e) { e.System<PointerRouter>(); }), true);

// Layer 2 takes no picks, as it takes no default ray casts.
constexpr int kIgnoreRaycastLayer = 2;
}  // namespace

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
    const int mask = cam->cullingMask & ~(1 << kIgnoreRaycastLayer);
    const float reach = cam->farClipPlane - cam->nearClipPlane;
    // As in 2D, a collider nothing on which listens for taps does not hide one behind it.
    for (const RaycastHit& h : w3->RaycastAll(ray.origin, ray.direction, reach, mask, true))
      if (h.collider && h.collider->gameObject().takesTaps()) {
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

void PointerRouter::OnInput(Engine& e) {
  uiTookPress_ = false;
  InputSystem* in = e.FindSystem<InputSystem>();
  UIEventSystem* ui = e.FindSystem<UIEventSystem>();
  if (!in || !ui) return;
  Vector3 p = in->pointerPosition();
  uiTookPress_ = ui->Process(e, {p.x, p.y}, in->pointerPressed(), in->pointerReleased());
}

void PointerRouter::OnTaps(Engine& e) {
  auto* in = e.FindSystem<InputSystem>();
  if (!in || !in->pointerPressed() || uiTookPress_) return;
  Vector3 s = in->pointerPressPosition();
  PointerTarget t = WorldTapAt(e, {s.x, s.y});
  if (!t) return;
  std::vector<Ref<Behaviour>> targets;
  for (auto& comp : t.object->components())
    if (Behaviour* b = AsBehaviour(comp.get()); b && b->isActiveAndEnabled()) targets.emplace_back(b);
  for (auto& r : targets) {
    Behaviour* b = r.get();
    if (b && b->isActiveAndEnabled()) e.Guard(*b, "OnTapped", [&] { b->OnTapped(); });
  }
}

}  // namespace eng
