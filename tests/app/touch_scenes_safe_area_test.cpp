// The touch demos on a notched phone, upright and turned: every text and every
// UI graphic that takes pointer presses lies inside the safe area (images that
// take no presses, such as a title band, may reach under the notch).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "InProcessRun.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasRegistry.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace fs = std::filesystem;

namespace {

std::string PathOf(eng::Transform& t) {
  return t.parent() ? PathOf(*t.parent()) + "/" + t.gameObject().name() : t.gameObject().name();
}

// The graphics that break the rule, each with its rectangle and the safe area.
std::vector<std::string> OutsideTheSafeArea() {
  std::vector<std::string> bad;
  auto* canvases = eng::CanvasRegistry::Find();
  if (!canvases) return {"no canvas"};
  const eng::Rect safe = eng::Screen::safeArea();
  constexpr float kSlack = 0.5f;  // rounding of the layout
  for (eng::Canvas* c : canvases->RootsInDrawOrder()) {
    std::vector<eng::Graphic*> graphics;
    eng::CollectGraphics(c->transform(), graphics);
    for (eng::Graphic* g : graphics) {
      if (!dynamic_cast<eng::Text*>(g) && !g->raycastTarget) continue;
      eng::Vector3 w[4];
      g->rectTransform()->GetWorldCorners(w);
      const float x0 = std::min(w[0].x, w[2].x), x1 = std::max(w[0].x, w[2].x);
      const float y0 = std::min(w[0].y, w[2].y), y1 = std::max(w[0].y, w[2].y);
      if (x0 < safe.x - kSlack || y0 < safe.y - kSlack || x1 > safe.xMax() + kSlack || y1 > safe.yMax() + kSlack)
        bad.push_back(PathOf(g->transform()) + " spans " + std::to_string(x0) + "," + std::to_string(y0) + " .. " +
                      std::to_string(x1) + "," + std::to_string(y1) + " of the safe area " +
                      std::to_string(safe.x) + "," + std::to_string(safe.y) + " .. " + std::to_string(safe.xMax()) +
                      "," + std::to_string(safe.yMax()));
    }
  }
  return bad;
}

struct Look {
  const char* orientation;
  std::vector<std::string> outside;
  bool looked = false;
};

class TouchScenesOnANotchedPhone : public ::testing::TestWithParam<const char*> {};

TEST_P(TouchScenesOnANotchedPhone, TextsAndPressableGraphicsStayInsideTheSafeArea) {
  const fs::path dir = fs::temp_directory_path() / ("cg_touch_safe_" + std::to_string(::getpid()) + GetParam());
  fs::create_directories(dir);
  std::ofstream(dir / "turn.txt") << "1 orient landscape-left\n";
  // Looked at a little after the start, and a little after the turn (10 frames a second: a
  // phone-sized frame drawn in software is slow, and nothing here moves).
  Look looks[] = {{"portrait", {}}, {"landscape", {}}};
  colorgame::RunHooks hooks;
  hooks.beforeFrame = [&](uint64_t frame) {
    Look* look = frame == 8 ? &looks[0] : frame == 16 ? &looks[1] : nullptr;
    if (!look) return;
    look->outside = OutsideTheSafeArea();
    look->looked = true;
  };
  const auto run = apptest::Colorgame({"--headless", "--scene", std::string("scenes/") + GetParam() + ".scene.json",
                                       "--device", "phone-notch", "--dt", "0.1", "--seconds", "1.8", "--input",
                                       (dir / "turn.txt").string(), "--log", (dir / "run.log").string()},
                                      &hooks);
  fs::remove_all(dir);
  ASSERT_EQ(run.code, 0) << run.err;
  for (const Look& look : looks) {
    SCOPED_TRACE(look.orientation);
    EXPECT_TRUE(look.looked);
    for (const std::string& b : look.outside) ADD_FAILURE() << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, TouchScenesOnANotchedPhone,
                         ::testing::Values("controls", "formations", "runner", "widgets"));

}  // namespace
