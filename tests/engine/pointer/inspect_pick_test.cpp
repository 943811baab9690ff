// Inspect mode: the object drawn under a point, whether or not it takes taps
// (a UI rectangle, a sprite by its bounds and sorting order, a 3D renderer by
// the camera's ray against its bounds).
#include <gtest/gtest.h>

#include "engine/pointer/PointerRouter.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

using namespace eng;

namespace {

// The middle of the 720 x 1280 screen that SetUp sets; the camera sits at x = y = 0, so objects
// there are drawn under this point.
constexpr Vector2 kCentre{360, 640};

struct InspectPick : ::testing::Test {
  Engine e;
  Camera* cam = nullptr;
  Sprite* sprite = nullptr;
  void SetUp() override {
    Screen::SetSize(720, 1280);
    SceneObject* c = e.CreateObject("cam");
    // At passes no camera to the pick, only the engine and a point, so this one is tagged as the
    // main camera.
    c->setTag("MainCamera");
    c->transform().setPosition({0, 0, -10});
    cam = c->AddComponent<Camera>();
    Texture* t = e.assets().Add(std::make_unique<Texture>(4, 4, Color::white()));
    sprite = e.assets().Add(Sprite::Create(*t, 4));  // one world unit wide
  }
  SpriteRenderer* AddSprite(const char* name, Vector3 at, int order) {
    SceneObject* o = e.CreateObject(name);
    o->transform().setPosition(at);
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->sortingOrder = order;
    return sr;
  }
  // Adds no collider, so a pick can only come from the renderer's bounds.
  SceneObject* AddCube(const char* name, Vector3 at) {
    SceneObject* o = e.CreateObject(name);
    o->transform().setPosition(at);
    o->AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(PrimitiveType::Cube);
    o->AddComponent<MeshRenderer>();
    return o;
  }
  // A miss becomes a string, so no null object is dereferenced and a failed EXPECT_STREQ prints
  // what was picked.
  const char* At(Vector2 s) {
    PointerTarget t = PointerRouter::InspectAt(e, s);
    return t ? t.object->name().c_str() : "(nothing)";
  }
};

// Back and Front share one position, so only the sorting order, 5 over 0, can decide between them.
TEST_F(InspectPick, SpritesByBoundsAndSortingOrderWithoutTapListeners) {
  AddSprite("Back", {0, 0, 0}, 0);
  AddSprite("Front", {0, 0, 0}, 5);
  AddSprite("Aside", {3, 0, 0}, 0);
  EXPECT_STREQ(At(kCentre), "Front");
  EXPECT_STREQ(At(Vector2{kCentre.x + 3 * 128, kCentre.y}), "Aside");  // 128 pixels a unit at 720 x 1280, size 5
  // About 2.7 units sideways and 4.9 vertically from the centre (350 / 128 and 630 / 128), while a
  // sprite reaches only half a unit from its middle.
  EXPECT_STREQ(At({10, 10}), "(nothing)");
}

TEST_F(InspectPick, MeshesByTheRayAgainstTheirBoundsNearestFirst) {
  cam->orthographic = false;
  // Far is created before Near, so picking the first one created would fail; from the camera at z
  // = -10 their centres are 15 and 10 units away.
  AddCube("Far", {0, 0, 5});
  AddCube("Near", {0, 0, 0});
  AddCube("Off", {3, 0, 0});
  EXPECT_STREQ(At(kCentre), "Near");
  EXPECT_STREQ(At({10, 10}), "(nothing)");
}

TEST_F(InspectPick, UIRectanglesComeFirstEvenWhenTheyTakeNoRaycasts) {
  AddSprite("Sprite", {0, 0, 0}, 0);
  SceneObject* root = e.CreateObject("Canvas");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  SceneObject* panel = e.CreateObject("Panel", &root->transform());
  auto* rt = panel->AddComponent<RectTransform>();
  rt->sizeDelta = {200, 200};
  panel->AddComponent<Image>()->raycastTarget = false;
  SceneObject* label = e.CreateObject("Label", &panel->transform());
  // Label has a rectangle but no Image, and still counts as a hit.
  label->AddComponent<RectTransform>()->sizeDelta = {50, 50};
  e.Tick(0.02f);  // lays the canvas out
  EXPECT_STREQ(At(kCentre), "Label");  // the child draws over its parent
  // 80 pixels is outside Label's half width of 25 but inside Panel's 100.
  EXPECT_STREQ(At({kCentre.x + 80, kCentre.y}), "Panel");
  // Outside Panel; the Canvas object has a RectTransform too, yet is not reported.
  EXPECT_STREQ(At({kCentre.x + 300, kCentre.y + 300}), "(nothing)");
}

}  // namespace
