// The samples menu and the pointer movers scene from assets/, played through
// the engine's frame loop with real pointer and key input, and the pointer
// scene's input script through colorgame's own headless run.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/GameRunner.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"
#include "helpers/Helpers/CanvasHelper.hpp"
#include "samples/Menu/BackToMenu.hpp"
#include "samples/Menu/SceneButton.hpp"
#include "samples/Pointers/ChestSelect.hpp"
#include "samples/Pointers/CursorMove.hpp"
#include "samples/Pointers/MoveWithMouse.hpp"

namespace fs = std::filesystem;

namespace {

// Each test gets its own engine with the project applied but no scene loaded, so a test begins by
// loading one. The input pointer belongs to that engine and is dead once TearDown resets it. The
// log is captured for the whole test, and one error line in it is enough to fail.
struct SampleScenes : ::testing::Test {
  eng::LogCapture log;
  std::unique_ptr<eng::Engine> e;
  eng::InputSystem* in = nullptr;

  void SetUp() override {
    // The helper's state is static and outlives an engine, so it is reset on both sides of a test:
    // here against what ran earlier, in TearDown for what runs next.
    SorvelLibrary::Helpers::CanvasHelper::ResetStaticState();
    const std::string assets = std::string(CG_SOURCE_DIR) + "/assets";
    eng::AssetDatabase::SetDefaultRoot(assets);
    ASSERT_TRUE(eng::Project::Current().Load(assets + "/project.json"));
    // The pixel positions written into the tests assume this size; for example, the glide line at
    // 0.4 of the height is y = 512.
    eng::Screen::SetSize(720, 1280);
    e = std::make_unique<eng::Engine>();
    eng::Project::Current().Apply(*e);
    eng::InstallSceneFileLoader(*e);
    in = &e->System<eng::InputSystem>();
  }
  // The captured lines are read before the engine goes, so this reports what the test and its
  // scenes logged. It catches errors even in a test that never calls Errors().
  void TearDown() override {
    for (const auto& l : log.lines())
      if (l.level == eng::LogLevel::Error) ADD_FAILURE() << l.text;
    e.reset();
    SorvelLibrary::Helpers::CanvasHelper::ResetStaticState();
  }
  // The step is fixed, so frame counts stand for game time: 30 frames are half a second and 90 are
  // one and a half.
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) e->Tick(1.0f / 60);
  }
  // A name that gives no screen point is recorded as a failure, but the test goes on with (0, 0)
  // instead of reading an empty optional.
  eng::Vector2 At(const char* name) {
    auto p = colorgame::ScreenPointOf(*e, name);
    EXPECT_TRUE(p) << name;
    return p.value_or(eng::Vector2{});
  }
  // The point is looked up once, before the press, so the release lands on the same pixel even if
  // the press moves the object. Press and release each get their own frame. Callers check the
  // active scene right afterwards, so a load asked for by the button has to be done by the end of
  // the second frame.
  void Tap(const char* name) {
    eng::Vector2 p = At(name);
    in->QueuePointerDown(p.x, p.y);
    Frames();
    in->QueuePointerUp(p.x, p.y);
    Frames();
  }
  int Errors() const { return log.count(eng::LogLevel::Error, ""); }
};

TEST_F(SampleScenes, EveryMenuEntryLoadsItsSceneAndTheDemosComeBack) {
  struct Entry {
    const char* button;
    int index;
    // Null for a scene without our Back button: its name is not checked and the return trip is
    // shorter.
    const char* scene;
  } entries[] = {{"WidgetsButton", 2, "Widgets"},       {"PlaygroundButton", 3, "Playground"},
                 {"RunnerButton", 4, "Runner"},         {"ControlsButton", 6, nullptr},
                 {"CarButton", 7, nullptr},             {"FormationsButton", 8, nullptr},
                 {"PointermoversButton", 9, "Pointers"}, {"ColoringgameButton", 1, "Coloring"}};
  ASSERT_TRUE(e->LoadSceneNow(5));
  EXPECT_EQ(e->activeScene().name(), "Samples");
  // Ties the table to the menu: a button added to the scene without a row here fails, as does a
  // row whose button was removed.
  EXPECT_EQ(e->FindObjectsOfType<SceneButton>().size(), std::size(entries));
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.button);
    Frames(2);  // the menu lays out
    Tap(entry.button);
    EXPECT_EQ(e->activeScene().buildIndex(), entry.index);
    if (entry.scene) {
      EXPECT_EQ(e->activeScene().name(), entry.scene);
    }
    // Half a second lets the opened scene's own updates run. The error count covers the whole
    // test, so an error in one entry also shows under the entries after it.
    Frames(30);
    EXPECT_EQ(Errors(), 0);
    if (entry.scene) {
      // Our demos and the coloring game opened from here: the Back button returns, and so does Backspace.
      ASSERT_TRUE(e->Find("Back"));
      EXPECT_EQ(e->Find("Back")->GetComponent<SceneButton>()->sceneIndex, 5);
      ASSERT_TRUE(e->FindObjectOfType<BackToMenu>());
      Tap("Back");
      EXPECT_EQ(e->activeScene().buildIndex(), 5);
      Frames(2);
      // The Back button has already returned to the menu, so the scene is opened a second time to
      // give Backspace its own trip.
      Tap(entry.button);
      EXPECT_EQ(e->activeScene().buildIndex(), entry.index);
      in->QueueKeyPress("backspace");
      Frames(2);
    } else if (e->FindObjectOfType<BackToMenu>()) {
      in->QueueKeyPress("backspace");
      Frames(2);
    } else {
      // Nothing in this scene leads back, so the menu is loaded directly; the next entry needs it
      // active to find its button.
      e->LoadSceneNow(5);
    }
    EXPECT_EQ(e->activeScene().buildIndex(), 5);
  }
  EXPECT_EQ(Errors(), 0);
}

// The steps share one loaded scene and one pointer, so each starts from the position and the
// released buttons the step before left behind.
TEST_F(SampleScenes, ThePointerSceneGlidesDragsTiltsAndOpensTheChest) {
  ASSERT_TRUE(e->LoadSceneNow(9));
  auto* glider = e->Find("Glider");
  ASSERT_TRUE(glider);
  auto* move = glider->GetComponent<MoveWithMouse>();
  eng::SceneObject* glow = move->objectToHide.get();
  ASSERT_TRUE(glow);
  Frames(2);
  // Above the line the ball glides onto the board under the pointer.
  in->QueuePointerMove(360, 900);
  Frames(90);
  EXPECT_TRUE(move->isInScreenLimit);
  EXPECT_TRUE(glow->activeSelf());
  auto* cam = eng::Camera::main();
  // The ball's world position is projected back to pixels, so it can be compared with the pointer
  // position that was queued.
  eng::Vector3 s = cam->WorldToScreenPoint(glider->transform().position());
  EXPECT_NEAR(s.x, 360, 15);  // lifted off the board toward the camera: a little off the ray
  EXPECT_NEAR(s.y, 900, 15);
  const float zHigh = glider->transform().position().z;
  in->QueuePointerMove(360, 600);
  Frames(90);
  EXPECT_LT(glider->transform().position().z, zHigh - 1);  // the board comes nearer lower down
  // Below the line (0.4 of the height) it stays and the glow goes off.
  const eng::Vector3 parked = glider->transform().position();
  // This is y = 512, exactly on the line, so the line itself has to count as below. The position
  // is then compared without tolerance: even the tail of an unfinished glide would fail.
  in->QueuePointerMove(360, 0.4f * 1280);
  Frames(30);
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_EQ(glider->transform().position(), parked);

  // The card follows the pointer by its press offset and stays where dropped.
  eng::Vector2 card = At("Card");
  // The press is off the card's point by (10, -20) and the pointer ends at (110, 180) from it.
  // With the offset kept, the card moves by the difference, (100, 200); a card that snapped to the
  // pointer would move by (110, 180).
  in->QueuePointerDown(card.x + 10, card.y - 20);
  Frames();
  in->QueuePointerMove(card.x + 110, card.y + 180);
  Frames(2);
  eng::Vector2 moved = At("Card");
  EXPECT_NEAR(moved.x, card.x + 100, 1);
  EXPECT_NEAR(moved.y, card.y + 200, 1);
  in->QueuePointerUp(card.x + 110, card.y + 180);
  Frames(2);
  // The button is up by now, so this far move must leave the card where it was dropped.
  in->QueuePointerMove(40, 40);
  Frames(2);
  EXPECT_NEAR(At("Card").x, card.x + 100, 1);
  EXPECT_EQ(log.count(eng::LogLevel::Info, "Card dropped at"), 1);

  // The cursor tilts while held and turns gold while space is held.
  auto* cursor = e->Find("Cursor");
  in->QueueKeyDown("space");
  in->QueuePointerDown(600, 1000);
  Frames();
  // One frame after the press the full 40 degrees are expected, so the tilt is immediate and not
  // eased in.
  EXPECT_NEAR(cursor->transform().eulerAngles().z, 40, 1e-3);
  EXPECT_EQ(cursor->GetComponent<eng::Image>()->color, cursor->GetComponent<CursorMove>()->c[1]);
  in->QueuePointerUp(600, 1000);
  in->QueueKeyUp("space");
  Frames();

  // The Open button opens the chest once, with a burst that ends.
  auto* chest = e->Find("Chest")->GetComponent<ChestSelect>();
  eng::SceneObject* sparks = chest->parti.get();
  EXPECT_FALSE(sparks->activeSelf());
  Tap("OpenButton");
  // Only the closed chest's Image is switched off, its object stays; the open chest is a separate
  // object that is switched on.
  EXPECT_FALSE(e->Find("Chest")->GetComponent<eng::Image>()->enabled());
  EXPECT_TRUE(chest->open->activeSelf());
  EXPECT_TRUE(sparks->GetComponent<eng::ParticleSystem>()->isPlaying());
  Frames(90);
  EXPECT_FALSE(sparks->GetComponent<eng::ParticleSystem>()->isPlaying());
  EXPECT_EQ(log.count(eng::LogLevel::Info, "Chest opened"), 1);
  EXPECT_EQ(Errors(), 0);
}

TEST(PointerSceneRun, TheInputScriptPlaysHeadlessWithoutErrors) {
  const fs::path dir = fs::temp_directory_path() / ("cg_pointers_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string src = CG_SOURCE_DIR;
  const std::string shot = (dir / "open.png").string(), logFile = (dir / "run.log").string();
  // The script names objects, not pixels, so a small screen plays it the same.
  std::vector<std::string> args{"colorgame", "--headless", "--size", "360x640", "--scene", "pointers",
                                "--seconds", "5.5", "--input", src + "/assets/scenes/pointers.input.txt",
                                "--log", logFile, "--screenshot", "5.4:" + shot};
  // These pointers refer into the strings of args, so args must not change or go away before the
  // run returns.
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  ASSERT_EQ(colorgame::RunColorgame(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  std::ifstream in(logFile);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Card dropped at"), std::string::npos) << text;
  EXPECT_NE(text.find("Chest opened"), std::string::npos) << text;
  EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
  int w = 0, h = 0, n = 0;
  // Reads the image header only: it proves that a recognisable picture was written, not what it
  // shows.
  EXPECT_TRUE(stbi_info(shot.c_str(), &w, &h, &n));
  fs::remove_all(dir);
}

// The generator's exit code is the whole verdict. The quotes keep a source path with spaces in one
// piece for the shell.
TEST(SampleScenesFiles, TheCheckedInScenesMatchTheirGenerator) {
  const std::string cmd = "python3 '" + std::string(CG_SOURCE_DIR) + "/scripts/gen-samples.py' --check";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run scripts/gen-samples.py";
}

}  // namespace
