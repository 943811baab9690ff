#include "engine/pointer/PointerRouter.hpp"

#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

using namespace eng;

namespace {

class TapProbe : public Behaviour {
  CG_OBJECT(TapProbe)
 public:
  int taps = 0;
  void OnTapped() override { ++taps; }
};
CG_DEFINE_TYPE(TapProbe, Behaviour, "PointerRouterTestProbe") {}

int g_clicks = 0;
void CountClick() { ++g_clicks; }

constexpr Vector2 kCentre{360, 640};

// A 720 x 1280 screen and a main camera at z = -10 looking along +z
// (orthographic: 5 world units up from the centre; or perspective).
struct Router : ::testing::Test {
  Engine e;
  Camera* cam = nullptr;
  void SetUp() override {
    Screen::SetSize(720, 1280);
    g_clicks = 0;
    SceneObject* c = e.CreateObject("cam");
    c->setTag("MainCamera");
    c->transform().setPosition({0, 0, -10});
    cam = c->AddComponent<Camera>();
  }
  void Tap(Vector2 s) {
    e.System<InputSystem>().QueuePointerTap(s.x, s.y);
    e.Tick(0.02f);
    e.Tick(0.02f);
  }
  TapProbe* Trigger2D(Vector3 at) {
    SceneObject* o = e.CreateObject("trigger2d");
    o->transform().setPosition(at);
    auto* c = o->AddComponent<CircleCollider2D>();
    c->setRadius(1);
    c->isTrigger = true;
    return o->AddComponent<TapProbe>();
  }
  SceneObject* Box3D(const char* name, Vector3 at, bool takesTaps) {
    SceneObject* o = e.CreateObject(name);
    o->transform().setPosition(at);
    o->AddComponent<BoxCollider>();
    if (takesTaps) o->AddComponent<TapProbe>();
    return o;
  }
  // A screen-space canvas with a 200 x 200 image over the centre.
  Image* Panel() {
    SceneObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    SceneObject* o = e.CreateObject("panel", &canvas->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = {200, 200};
    rt->setAnchoredPosition(kCentre);
    return o->AddComponent<Image>();
  }
};

TEST_F(Router, TheUiReceiverTakesTheTapBeforeA2DTrigger) {
  TapProbe* world = Trigger2D({0, 0, 0});
  Image* panel = Panel();
  // A plain image is no receiver: the tap goes through to the world.
  EXPECT_EQ(PointerRouter::TapReceiverAt(e, kCentre).via, PointerTarget::Via::World2D);
  Tap(kCentre);
  EXPECT_EQ(world->taps, 1);

  auto* button = panel->gameObject().AddComponent<Button>();
  button->onClick.Add(&CountClick);
  PointerTarget t = PointerRouter::TapReceiverAt(e, kCentre);
  EXPECT_EQ(t.via, PointerTarget::Via::UI);
  EXPECT_EQ(t.object, &panel->gameObject());
  Tap(kCentre);
  EXPECT_EQ(g_clicks, 1);
  EXPECT_EQ(world->taps, 1) << "the button took the tap";

  // Beside the button the trigger still takes taps.
  const Vector2 beside{kCentre.x, kCentre.y + 110};
  EXPECT_EQ(PointerRouter::TapReceiverAt(e, beside).object, &world->gameObject());
  Tap(beside);
  EXPECT_EQ(world->taps, 2);
  EXPECT_EQ(g_clicks, 1);
}

TEST_F(Router, A3DPickIsTheNearestColliderThatTakesTapsAlongTheCameraRay) {
  cam->orthographic = false;
  Box3D("wall", {0, 0, -3}, false);  // nothing on it listens: it hides nothing
  SceneObject* near = Box3D("near", {0, 0, 0}, true);
  SceneObject* far = Box3D("far", {0, 0, 5}, true);
  SceneObject* aside = Box3D("aside", {3, 0, 0}, true);
  PointerTarget t = PointerRouter::TapReceiverAt(e, kCentre);
  EXPECT_EQ(t.via, PointerTarget::Via::World3D);
  EXPECT_EQ(t.object, near);
  ASSERT_NE(t.collider3D, nullptr);
  Tap(kCentre);
  EXPECT_EQ(near->GetComponent<TapProbe>()->taps, 1);
  EXPECT_EQ(far->GetComponent<TapProbe>()->taps, 0);

  // Through a perspective camera a point off the centre picks what lies off the axis.
  Vector3 s = cam->WorldToScreenPoint({3, 0, -0.5f});
  EXPECT_EQ(PointerRouter::TapReceiverAt(e, {s.x, s.y}).object, aside);
  // Disabled tap behaviours keep their collider's taps; an empty point has no receiver.
  near->GetComponent<TapProbe>()->setEnabled(false);
  Tap(kCentre);
  EXPECT_EQ(far->GetComponent<TapProbe>()->taps, 0);
  EXPECT_FALSE(PointerRouter::TapReceiverAt(e, {10, 10}));

  // A 2D tap target at the point comes before the 3D world.
  TapProbe* flat = Trigger2D({0, 0, 0});
  EXPECT_EQ(PointerRouter::TapReceiverAt(e, kCentre).via, PointerTarget::Via::World2D);
  Tap(kCentre);
  EXPECT_EQ(flat->taps, 1);
}

}  // namespace
