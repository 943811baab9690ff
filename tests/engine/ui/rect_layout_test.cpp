/*
 * Checks how anchors, pivot, size and offset become screen rectangles. The fixture makes a canvas
 * on an 800 x 600 screen; Add places a child, a layout pass works out its rectangle, and Corner
 * reads the result back in world space. The screen size is static state that outlives a test, so
 * the fixture sets it before making the canvas and sets another size at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"

using namespace eng;

namespace {

struct RectLayout : ::testing::Test {
  Engine e;
  SceneObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
  void SetUp() override {
    eng::InstallSceneFileLoader(e);
    Screen::SetSize(800, 600);
    canvasObj = e.CreateObject("Canvas");
    canvasObj->AddComponent<RectTransform>();
    canvas = canvasObj->AddComponent<Canvas>();
  }
  void TearDown() override { Screen::SetSize(720, 1280); }
  // The anchored position is set last, through its setter, once the anchors and pivot it is
  // measured from are in place.
  RectTransform* Add(const char* name, Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 size, Vector2 pos,
                     Transform* parent = nullptr) {
    auto* o = e.CreateObject(name, parent ? parent : &canvasObj->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = aMin, rt->anchorMax = aMax, rt->pivot = pivot, rt->sizeDelta = size;
    rt->setAnchoredPosition(pos);
    return rt;
  }
  // GetWorldCorners fills four points; index 0 is the lower left and index 2 the upper right.
  static Vector2 Corner(const RectTransform& rt, int i) {
    Vector3 c[4];
    rt.GetWorldCorners(c);
    return c[i].xy();
  }
};

// Evaluates v once and, being a macro, reports a failure at the caller's line. The do-while makes
// it a single statement.
#define EXPECT_V2(v, X, Y)         \
  do {                             \
    Vector2 v_ = (v);              \
    EXPECT_NEAR(v_.x, (X), 1e-3f); \
    EXPECT_NEAR(v_.y, (Y), 1e-3f); \
  } while (0)

TEST_F(RectLayout, AnchorsPivotAndOffsetsPlaceRectanglesInScreenPixels) {
  struct Case {
    const char* name;
    Vector2 aMin, aMax, pivot, size, pos;
    Vector2 lowerLeft, upperRight;
  };
  // The size is added to the span between the anchors: stretched anchors with -40 give a width of
  // 800 - 40 = 760, from 20 to 780, while anchors in one point leave the size as it is. For the
  // top right case the pivot corner lies at 800 - 10 and 600 - 20, and the rectangle extends left
  // and down from there.
  const Case cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {350, 275}, {450, 325}},
      {"top right", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {690, 530}, {790, 580}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {20, 10}, {780, 590}},
      {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 80}, {0, 5}, {0, 5}, {800, 85}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* rt = Add(c.name, c.aMin, c.aMax, c.pivot, c.size, c.pos);
    canvas->Layout();
    EXPECT_V2(Corner(*rt, 0), c.lowerLeft.x, c.lowerLeft.y);
    EXPECT_V2(Corner(*rt, 2), c.upperRight.x, c.upperRight.y);
    EXPECT_V2(rt->anchoredPosition(), c.pos.x, c.pos.y);
  }
}

TEST_F(RectLayout, ScalerScalesUnitsAndCanvasSizeFollowsTheScreen) {
  auto* scaler = canvasObj->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  // Both axes give the same ratio, 800 / 400 = 600 / 300 = 2, so the result does not depend on how
  // they are weighed. The box at 10 units with size 10 then spans 20 to 40 pixels.
  scaler->referenceResolution = {400, 300};
  RectTransform* rt = Add("box", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {10, 10});
  canvas->Layout();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
  EXPECT_V2(canvasObj->GetComponent<RectTransform>()->sizeDelta, 400, 300);
  EXPECT_V2(Corner(*rt, 0), 20, 20);
  EXPECT_V2(Corner(*rt, 2), 40, 40);
}

TEST_F(RectLayout, DirectMovesOfTheTransformBecomeAnchoredOffsets) {
  RectTransform* rt = Add("hint", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {200, 60}, {0, -10});
  canvas->Layout();
  Transform& t = rt->transform();
  // The top edge starts at 600 - 10 = 590. Moved to -110, it is -710 from its anchor at 600, and
  // the next layout must keep that offset instead of putting the element back.
  t.setPosition(t.position() + Vector3{0, -700, 0});  // what a world-space slide does
  EXPECT_V2(rt->anchoredPosition(), 0, -710);
  LayoutAllCanvases(e);
  EXPECT_NEAR(t.position().y, 590 - 700, 1e-3f);
  EXPECT_V2(rt->anchoredPosition(), 0, -710);
}

TEST_F(RectLayout, ResizedScreenKeepsAnchoredOffsets) {
  RectTransform* corner = Add("corner", {1, 1}, {1, 1}, {1, 1}, {50, 50}, {-5, -5});
  RectTransform* full = Add("full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  LayoutAllCanvases(e);
  Screen::SetSize(1280, 720);
  LayoutAllCanvases(e);
  // The offset stays and the anchor moves with the screen: 1280 - 5 and 720 - 5.
  EXPECT_V2(Corner(*corner, 2), 1275, 715);
  EXPECT_V2(full->size(), 1280, 720);
  EXPECT_V2(corner->anchoredPosition(), -5, -5);
}

TEST_F(RectLayout, OffsetsAdjustSizeAndPosition) {
  RectTransform* rt = Add("panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Each setter moves one corner and must leave the opposite one alone. The upper right ends at
  // 800 - 30 and 600 - 40.
  rt->setOffsetMin({10, 20});
  rt->setOffsetMax({-30, -40});
  canvas->Layout();
  EXPECT_V2(Corner(*rt, 0), 10, 20);
  EXPECT_V2(Corner(*rt, 2), 770, 560);
}

TEST_F(RectLayout, CloneAndSceneFileKeepTheLayout) {
  RectTransform* rt = Add("badge", {1, 0}, {1, 0}, {1, 0}, {40, 40}, {-8, 8});
  canvas->Layout();
  SceneObject* copy = e.Clone(rt->gameObject(), &canvasObj->transform());
  auto* crt = copy->GetComponent<RectTransform>();
  EXPECT_V2(crt->anchoredPosition(), -8, 8);
  canvas->Layout();
  // The right edge is at 800 - 8 = 792, and the width of 40 puts the left edge at 752.
  EXPECT_V2(Corner(*crt, 0), 752, 8);

  // In a file the anchored position is read whatever the key order.
  auto dir = std::filesystem::temp_directory_path() / "cg_rect_layout_test";
  std::filesystem::create_directories(dir);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is loaded. Its anchored position comes before the pivot and anchors that give it
  // meaning.
  std::ofstream(dir / "ui.scene.json") << R"({"objects": [{"id": 1, "name": "C",
    "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"id": 2, "name": "B", "components": [{"type": "RectTransform", "sizeDelta": [40, 40],
      "anchoredPosition": [-8, 8], "pivot": [1, 0], "anchorMin": [1, 0], "anchorMax": [1, 0]}]}]}]})";
  // The scene is loaded by a bare file name, so the root has to point at the folder first.
  e.assets().setRoot(dir.string());
  ASSERT_TRUE(e.LoadSceneFileNow("ui.scene.json"));
  LayoutAllCanvases(e);
  SceneObject* b = e.Find("B");
  ASSERT_TRUE(b);
  EXPECT_V2(Corner(*b->GetComponent<RectTransform>(), 0), 752, 8);
  std::filesystem::remove_all(dir);
}

}  // namespace
