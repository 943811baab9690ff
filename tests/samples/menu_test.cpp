// Returning to the samples menu: Backspace and the Back button load the
// menu's build index at the end of the frame; Escape does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/PointerEventData.hpp"
#include "samples/Menu/BackToMenu.hpp"
#include "samples/Menu/MenuTrail.hpp"
#include "samples/Menu/SceneButton.hpp"

namespace {

struct Menu : ::testing::Test {
  eng::Engine e;
  // The process id keeps test processes running at the same time from sharing or deleting each
  // other's scene files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("menu_test_" + std::to_string(::getpid()));
  void SetUp() override {
    // The build list below holds file paths, so the loader has to be in place before the first
    // scene is loaded.
    eng::InstallSceneFileLoader(e);
    std::filesystem::create_directories(dir);
    // The order fixes the build indices the tests use: Demo is 0 and Menu is 1.
    for (const char* n : {"Demo", "Menu"}) {
      // The temporary stream closes at the end of the statement, so the file is complete before
      // anything loads it.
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
  // Static, so the listener can count without a capture, which its conversion to a function
  // pointer requires. It outlives the test, hence the reset.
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
  // A count of 1 after two clicks shows that the disabled button raised no event, besides loading
  // nothing.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(e.activeScene().name(), "Demo");  // not inside the click
  e.Tick(0.016f);
  EXPECT_EQ(e.activeScene().name(), "Menu");
}

// A game that also plays on its own ("Game", index 2) offers the way back only
// when a menu entry opened it: its Back button and Backspace.
TEST_F(Menu, AGameOffersTheWayBackOnlyWhenOpenedFromTheMenu) {
  // The component's button field refers to object 2, the "Back" child, which starts inactive and
  // must be activated when the way back is offered.
  std::ofstream(dir / "Game.scene.json") << R"({"name": "Game", "objects": [
    {"id": 1, "name": "HUD", "components": [{"type": "BackToMenu", "menuScene": 1, "onlyFromMenu": true, "button": 2}],
     "children": [{"id": 2, "name": "Back", "active": false}]}]})";
  e.buildList().push_back((dir / "Game.scene.json").string());
  auto& in = e.System<eng::InputSystem>();
  auto open = [&](int from) {  // a SceneButton of scene `from` opens the game
    // A failed ASSERT leaves only this lambda, not the test; the case then carries on into its own
    // checks.
    ASSERT_TRUE(e.LoadSceneNow(from));
    auto* entry = e.CreateObject("Entry")->AddComponent<SceneButton>();
    entry->sceneIndex = 2;
    eng::PointerEventData ev;
    entry->OnPointerClick(ev);
    e.Tick(0.016f);
    ASSERT_EQ(e.activeScene().name(), "Game");
  };
  auto offered = [&] {
    auto* back = e.FindObjectOfType<BackToMenu>();
    EXPECT_TRUE(back);
    const bool shown = back && back->offered();
    // Checks that the object and the component agree: "Back" can be found exactly when the way
    // back is offered.
    EXPECT_EQ(e.Find("Back") != nullptr, shown);
    return shown;
  };
  struct Case {
    const char* what;
    std::function<void()> reach;
    bool back;
  };
  // The cases share one engine and run in order, so each starts from what the last one left. The
  // final case checks that an earlier opening from the menu doesn't carry over to a later direct
  // load.
  const Case cases[] = {
      {"started alone", [&] { ASSERT_TRUE(e.LoadSceneNow(2)); }, false},
      {"opened from the menu", [&] { open(1); }, true},
      {"opened from the menu, then restarting itself", [&] { open(1); e.LoadScene(2); e.Tick(0.016f); }, true},
      {"opened from another scene", [&] { open(0); }, false},
      {"opened from the menu once, later loaded otherwise",
       [&] { open(1); ASSERT_TRUE(e.LoadSceneNow(0)); ASSERT_TRUE(e.LoadSceneNow(2)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.reach();
    EXPECT_EQ(offered(), c.back);
    in.QueueKeyPress("backspace");
    e.Tick(0.016f);
    // The extra frame gives an unwanted load time to show in the cases that must stay in the game.
    e.Tick(0.016f);
    EXPECT_EQ(e.activeScene().name(), c.back ? "Menu" : "Game");
  }
}

}  // namespace
