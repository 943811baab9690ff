// The colouring game's finished picture, played headless: no tap marker, tap
// ring or sparkle ring of a trigger shows once the picture is finished (tap
// play: from the finish on; the guided mode: for good), and started alone the
// game offers no Back button.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/app/InProcessRun.hpp"

namespace {

constexpr double kDt = 0.05;

// The markers and rings of the triggers that show now.
std::vector<std::string> Showing(eng::Engine& e) {
  std::vector<std::string> out;
  e.visitObjects(false, [&](eng::SceneObject& o) {
    if (o.name().rfind("Trigger", 0) != 0 || o.transform().childCount() < 2) return true;
    auto* marker = o.GetComponent<eng::SpriteRenderer>();
    if (marker && marker->enabled() && marker->color.a > 0.01f) out.push_back(o.name() + " marker");
    for (int i = 0; i < o.transform().childCount(); ++i) {
      eng::SceneObject& c = o.transform().GetChild(i)->gameObject();
      if (!c.activeInHierarchy()) continue;
      if (c.name() == "Ring") out.push_back(o.name() + " tap ring");
      if (c.name() == "CircleEffect" && std::abs(c.transform().localScale().x) > 0.01f)
        out.push_back(o.name() + " sparkle ring");
    }
    return true;
  });
  return out;
}

TEST(ColoringEnding, TheFinishedPictureShowsNoMarkerOrRing) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<double> finished;  // moments of the finished picture
  };
  const std::string taps = std::string(CG_SOURCE_DIR) + "/examples/taps.txt";
  const Case cases[] = {
      {"tap play, before the curtain closes", {"--input", taps}, {20, 24}},
      {"guided mode, for good", {"--auto"}, {50, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<uint64_t, double> due;
    for (double t : c.finished) due[static_cast<uint64_t>(std::lround(t / kDt))] = t;
    std::vector<std::string> faults;
    bool backAtStart = true;
    colorgame::RunHooks hooks;
    hooks.beforeFrame = [&](uint64_t frame) {
      eng::Engine* e = eng::Engine::CurrentOrNull();
      if (!e) return;
      if (frame == 10) backAtStart = e->Find("Back") != nullptr;
      auto d = due.find(frame);
      if (d == due.end()) return;
      for (const std::string& s : Showing(*e)) faults.push_back("at " + std::to_string(d->second) + " s: " + s);
    };
    std::vector<std::string> args = {"--headless", "--scene", "coloring", "--size", "180x320", "--dt", "0.05",
                                     "--seed", "1", "--seconds", std::to_string(c.finished.back() + 0.1)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    apptest::RunResult r = apptest::Colorgame(args, &hooks);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(backAtStart) << "started alone, the game shows a Back button";
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << all;
  }
}

}  // namespace
