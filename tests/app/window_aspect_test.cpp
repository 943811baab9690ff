// A desktop window keeps each scene's aspect range: the colouring game's
// portrait pictures get bars, 3D scenes and the menu fill the window.
#include <gtest/gtest.h>

#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/platform/Window.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;

namespace {

struct AspectCase {
  const char* scene;
  int windowW, windowH;
  Window::Viewport view;
};

TEST(WindowAspect, EachSceneSetsTheRangeOfTheDesktopView) {
  ASSERT_TRUE(Project::Current().Load(std::string(CG_SOURCE_DIR) + "/assets/project.json"));
  const AspectCase cases[] = {
      {"scenes/playground.scene.json", 1280, 720, {0, 0, 1280, 720}},
      {"scenes/runner.scene.json", 1280, 720, {0, 0, 1280, 720}},
      {"scenes/samples.scene.json", 1280, 720, {0, 0, 1280, 720}},  // the menu
      {"scenes/coloring.scene.json", 1280, 720, {437, 0, 405, 720}},  // 9:16 at most
      {"scenes/coloring.scene.json", 720, 2000, {0, 160, 720, 1680}},  // 9:21 at least
      {"scenes/coloring.scene.json", 540, 1080, {0, 0, 540, 1080}},   // in range: all of it
  };
  for (const AspectCase& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " in " + std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
    LogCapture quiet;
    Engine e;
    Project::Current().Apply(e);
    InstallSceneFileLoader(e);
    ASSERT_TRUE(e.LoadSceneFileNow(c.scene, -1));
    const Vector2 a = RenderSettings::Of(e.activeScene()).windowAspect;
    EXPECT_EQ(Window::FitView(c.windowW, c.windowH, a.x, a.y), c.view);
  }
}

}  // namespace
