// Returning to the samples menu: Backspace and the Back button load the
// menu's build index at the end of the frame; Escape does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/PointerEventData.hpp"
#include "samples/Menu/BackToMenu.hpp"
#include "samples/Menu/SceneButton.hpp"

namespace {

struct Menu : ::testing::Test {
  eng::Engine e;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("menu_test_" + std::to_string(::getpid()));
  void SetUp() override {
    eng::InstallSceneFileLoader(e);
    std::filesystem::create_directories(dir);
    for (const char* n : {"Demo", "Menu"}) {
      std::ofstream(dir / (std::string(n) + ".scene.json")) << R"({"name": ")" << n << R"(", "objects": []})";
      e.buildList().push_back((dir / (std::string(n) + ".scene.json")).string());
    }
    ASSERT_TRUE(e.LoadSceneNow(0));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(Menu, BackspaceLoadsTheMenuAndEscapeDoesNot) {
  auto* back = e.CreateObject("Back")->AddComponent<BackToMenu>();
  back->menuScene = 1;
  auto& in = e.System<eng::InputSystem>();
  in.QueueKeyPress("escape");
  e.Tick(0.016f);
  EXPECT_EQ(e.activeScene().name(), "Demo");
  in.QueueKeyPress("backspace");
  e.Tick(0.016f);
  EXPECT_EQ(e.activeScene().name(), "Menu");
}

TEST_F(Menu, SceneButtonLoadsItsSceneOnlyWhenInteractable) {
  auto* b = e.CreateObject("Entry")->AddComponent<SceneButton>();
  b->sceneIndex = 1;
  static int clicks;
  clicks = 0;
  b->OnMouseClick.Add(+[](UIButton*) { ++clicks; });
  eng::PointerEventData ev;
  b->interactable = false;
  b->OnPointerClick(ev);
  e.Tick(0.016f);
  EXPECT_EQ(e.activeScene().name(), "Demo");
  b->interactable = true;
  b->OnPointerClick(ev);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(e.activeScene().name(), "Demo");  // not inside the click
  e.Tick(0.016f);
  EXPECT_EQ(e.activeScene().name(), "Menu");
}

}  // namespace
