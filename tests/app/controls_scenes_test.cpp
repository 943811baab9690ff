// The Controls and Car demo scenes, played in-process with their input
// scripts: the character crosses the course without falling through, the
// car drives round the first curve and through the checkpoint; the gates
// count in order and the finish opens its panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/runner/InputScript.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Text.hpp"
#include "samples/Controls/CourseCheckpoints.hpp"
#include "samples/Controls/SimplyControls.hpp"
#include "samples/Menu/BackToMenu.hpp"
#include "samples/Menu/SceneButton.hpp"

using namespace eng;

namespace {

struct DemoScene : ::testing::Test {
  Engine e;
  LogCapture log;
  colorgame::InputScript script;
  size_t next = 0;
  double now = 0;

  void Load(const char* name, int buildIndex) {
    ASSERT_TRUE(Project::Current().Load(std::string(CG_SOURCE_DIR) + "/assets/project.json"));
    Project::Current().Apply(e);
    InstallSceneFileLoader(e);
    ASSERT_TRUE(e.LoadSceneFileNow(std::string("scenes/") + name + ".scene.json", buildIndex));
    std::string err;
    auto s = colorgame::LoadInputScript(std::string(CG_SOURCE_DIR) + "/assets/scenes/" + name + ".input.txt", &err);
    ASSERT_TRUE(s) << err;
    script = *s;
    // Every demo returns to the samples menu (build index 5).
    SceneObject* back = e.Find("Back");
    ASSERT_TRUE(back && back->GetComponent<SceneButton>());
    EXPECT_EQ(back->GetComponent<SceneButton>()->sceneIndex, 5);
    ASSERT_TRUE(e.FindObjectOfType<BackToMenu>());
    EXPECT_EQ(e.FindObjectOfType<BackToMenu>()->menuScene, 5);
  }
  // One frame of 1/60 s with the script's key events that are due.
  void Frame() {
    auto& in = e.System<InputSystem>();
    for (; next < script.events.size() && script.events[next].time <= now; ++next) {
      const auto& ev = script.events[next];
      using K = colorgame::InputEvent::Kind;
      if (ev.kind == K::Key) in.QueueKeyPress(ev.key);
      if (ev.kind == K::KeyDown) in.QueueKeyDown(ev.key);
      if (ev.kind == K::KeyUp) in.QueueKeyUp(ev.key);
    }
    e.Tick(1.0f / 60);
    now += 1.0 / 60;
  }
};

TEST_F(DemoScene, TheCharacterCrossesTheCourseAndNeverFallsThrough) {
  Load("controls", 6);
  EXPECT_EQ(e.buildList().at(6), "scenes/controls.scene.json");
  SceneObject* player = e.Find("Player");
  ASSERT_TRUE(player && player->GetComponent<SimplyControls>());
  const float course_end = e.Find("Finish Arch")->transform().position().z;
  float lowest = 1e9f, highest = -1e9f;
  while (now < 26) {
    Frame();
    Vector3 p = player->transform().position();
    lowest = std::min(lowest, p.y);
    highest = std::max(highest, p.y);
  }
  const Vector3 p = player->transform().position();
  EXPECT_GT(p.z, course_end + 0.5f);
  EXPECT_GT(lowest, 0.8f - 0.05f);  // the capsule's bottom stays on the floor
  EXPECT_GT(highest, 2.0f + 0.8f - 0.1f);  // it went up onto the plateau
  // Every gate on the way, then the finish under the arch.
  auto* run = player->GetComponent<CourseCheckpoints>();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->passed(), 3);
  EXPECT_TRUE(run->finished());
  EXPECT_TRUE(e.Find("Finish Panel")->activeInHierarchy());
  EXPECT_GT(run->finishTime(), 10);
  EXPECT_LT(run->finishTime(), 26);
  EXPECT_EQ(e.Find("Finish Time")->GetComponent<Text>()->text.rfind("Time ", 0), 0u);
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
}

TEST_F(DemoScene, TheOnScreenStickWalksAndTheJumpButtonJumps) {
  Screen::SetSize(720, 1280);  // the canvas's reference size: its pixels are screen pixels
  Load("controls", 6);
  script.events.clear();  // the on-screen controls only
  SceneObject* player = e.Find("Player");
  auto* sc = player->GetComponent<SimplyControls>();
  auto& in = e.System<InputSystem>();
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_TRUE(sc->grounded());
  const Vector3 start = player->transform().position();
  // The stick's centre is 150, 160 px from the bottom-left corner; push it fully right.
  in.QueuePointerDown(150, 160);
  Frame();
  in.QueuePointerMove(150 + 200, 160);
  for (int i = 0; i < 60; ++i) Frame();
  in.QueuePointerUp(150 + 200, 160);
  Frame();
  const Vector3 walked = player->transform().position() - start;
  EXPECT_NEAR(walked.x, 2, 0.1f);  // a second at 2 units a second
  EXPECT_NEAR(walked.z, 0, 0.01f);
  EXPECT_GT(player->transform().forward().x, 0.99f);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_NEAR(player->transform().position().x, start.x + walked.x, 0.01f);  // released: it stops
  // The Jump button, 130 px in from the right edge.
  in.QueuePointerTap(720 - 130, 160);
  Frame();
  EXPECT_GT(sc->velocity().y, 4);
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
}

// On a phone: one thumb holds the stick over to the right, the other taps Jump:
// the character walks and jumps at once, whichever finger came down first.
void WalkAndJumpWithTwoFingers(DemoScene& t, bool stickFirst) {
  Screen::SetSize(720, 1280);
  t.Load("controls", 6);
  t.script.events.clear();
  SceneObject* player = t.e.Find("Player");
  auto* sc = player->GetComponent<SimplyControls>();
  auto& in = t.e.System<InputSystem>();
  using P = TouchPhase;
  for (int i = 0; i < 30; ++i) t.Frame();
  ASSERT_TRUE(sc->grounded());
  const Vector3 start = player->transform().position();
  const int stickFinger = stickFirst ? 0 : 2, jumpFinger = 1;
  if (!stickFirst) in.QueueTouch(0, P::Began, 360, 700);  // the primary pointer rests on the view
  in.QueueTouch(stickFinger, P::Began, 150, 160);
  t.Frame();
  in.QueueTouch(stickFinger, P::Moved, 150 + 200, 160);
  for (int i = 0; i < 20; ++i) t.Frame();
  in.QueueTouchTap(jumpFinger, 720 - 130, 160);
  t.Frame();
  EXPECT_GT(sc->velocity().y, 4) << "the jump";
  float rise = 0;
  for (int i = 0; i < 30; ++i) t.Frame(), rise = std::max(rise, player->transform().position().y - start.y);
  EXPECT_GT(rise, 0.5f);
  const Vector3 walked = player->transform().position() - start;
  EXPECT_GT(walked.x, 1.5f) << "walking on through the jump (2 units a second for 51 frames)";
  in.QueueTouch(stickFinger, P::Ended, 150 + 200, 160);
  for (int i = 0; i < 5; ++i) t.Frame();
  const float stopped = player->transform().position().x;
  t.Frame();
  EXPECT_NEAR(player->transform().position().x, stopped, 1e-3f) << "the stick let go with its finger";
  EXPECT_EQ(t.log.count(LogLevel::Error, ""), 0);
}

TEST_F(DemoScene, TheStickFingerFirstThenAJumpFingerWalkAndJumpTogether) { WalkAndJumpWithTwoFingers(*this, true); }
TEST_F(DemoScene, AFingerRestingElsewhereDoesNotStopStickAndJumpFingers) { WalkAndJumpWithTwoFingers(*this, false); }

TEST_F(DemoScene, TheCarDrivesRoundTheFirstCurveAndThroughTheCheckpoint) {
  Load("car", 7);
  SceneObject* car = e.Find("Car");
  ASSERT_TRUE(car);
  auto* rb = car->GetComponent<Rigidbody>();
  const Vector3 gate = e.Find("Checkpoint")->transform().position();
  bool passed = false;
  float topY = 0;
  while (now < 19) {
    Frame();
    Vector3 p = rb->position();
    topY = std::max(topY, p.y);
    // Heading down the back straight across the gate's line, between its posts.
    if (std::fabs(p.x - gate.x) < 4.5f && p.z < gate.z && rb->velocity().z < 0) passed = true;
  }
  EXPECT_TRUE(passed);
  EXPECT_GT(topY, 1.3f);  // over the ramp
  EXPECT_LT(rb->velocity().magnitude(), 0.5f);  // braked to a stop
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
}

TEST_F(DemoScene, TheCarsGatesCountOnlyInOrderAndTheFinishShowsTheTime) {
  Load("car", 7);
  SceneObject* car = e.Find("Car");
  auto* rb = car->GetComponent<Rigidbody>();
  auto* run = car->GetComponent<CourseCheckpoints>();
  ASSERT_TRUE(rb && run);
  ASSERT_TRUE(run->label && run->finishPanel && run->timeText);
  SceneObject* label = &run->label->gameObject();
  SceneObject* panel = run->finishPanel.get();
  EXPECT_FALSE(label->activeInHierarchy());
  EXPECT_FALSE(panel->activeInHierarchy());
  // The car is put into each gate and out again, as a driver would pass it.
  auto through = [&](const char* gate) {
    rb->transform().setPosition(e.Find(gate)->transform().position());
    rb->setVelocity({});
    for (int i = 0; i < 5; ++i) Frame();
    rb->transform().setPosition({-20, 1.2f, 20});  // beside the track: no gate there
    rb->setVelocity({});
    for (int i = 0; i < 5; ++i) Frame();
  };
  struct Step {
    const char* gate;
    int passed;
    const char* label;  // shown afterwards, or null for hidden
  };
  const Step steps[] = {
      {"Finish Line", 0, nullptr},         // the lap starts across it
      {"Gate Back Straight", 0, nullptr},  // out of turn
      {"Gate North", 1, "Checkpoint 1/2"},
      {"Gate North", 1, "Checkpoint 1/2"},  // again: still one
      {"Finish Line", 1, "Checkpoint 1/2"}, // a gate still to go
      {"Gate Back Straight", 2, "Checkpoint 2/2"},
  };
  for (const Step& s : steps) {
    through(s.gate);
    EXPECT_EQ(run->passed(), s.passed) << s.gate;
    EXPECT_FALSE(run->finished()) << s.gate;
    EXPECT_EQ(label->activeInHierarchy(), s.label != nullptr) << s.gate;
    if (s.label) {
      EXPECT_EQ(label->GetComponent<Text>()->text, s.label) << s.gate;
    }
  }
  // The label goes after its two seconds.
  for (int i = 0; i < 130; ++i) Frame();
  EXPECT_FALSE(label->activeInHierarchy());
  through("Finish Line");
  EXPECT_TRUE(run->finished());
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_NEAR(run->finishTime(), now, 0.2);
  char expected[32];
  std::snprintf(expected, sizeof expected, "Time %.1f s", static_cast<double>(run->finishTime()));
  EXPECT_EQ(run->timeText->text, expected);
  SceneObject* back = e.Find("Finish Back");
  ASSERT_TRUE(back && back->GetComponent<SceneButton>());
  EXPECT_EQ(back->GetComponent<SceneButton>()->sceneIndex, 5);
  // Finished: nothing counts any more.
  through("Gate North");
  EXPECT_EQ(run->passed(), 2);
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
}

}  // namespace

TEST(DemoSceneFiles, GeneratedFilesMatchTheGenerator) {
  std::string cmd = std::string("python3 ") + CG_SOURCE_DIR + "/scripts/gen-controls.py --check > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run scripts/gen-controls.py";
}
