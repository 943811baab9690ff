// The character model in the runner and controls scenes: the model file is
// what its generator writes, both players carry an instance of it with its
// skeleton, and CharacterAnimation tells the model's Animator whether the
// player moves and stands on the ground while each scene's own input script
// plays (in-process, without drawing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/runner/GameRunner.hpp"
#include "app/runner/InputScript.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "samples/Character/CharacterAnimation.hpp"

using namespace eng;

namespace {

TEST(CharacterModel, TheFileIsWhatItsGeneratorWrites) {
  std::string cmd = std::string("python3 ") + CG_SOURCE_DIR + "/assets/art/tools/character.py --check > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run assets/art/tools/character.py";
}

const char* const kJoints[] = {"Hips", "Spine", "Chest", "Neck", "Head",
                               "LeftShoulder", "LeftUpperArm", "LeftForearm", "LeftHand",
                               "LeftThigh", "LeftShin", "LeftFoot",
                               "RightShoulder", "RightUpperArm", "RightForearm", "RightHand",
                               "RightThigh", "RightShin", "RightFoot"};

// Depth first below `t`, or null.
Transform* FindBelow(Transform& t, const std::string& name) {
  for (Transform* c : t.children()) {
    if (c->gameObject().name() == name) return c;
    if (Transform* f = FindBelow(*c, name)) return f;
  }
  return nullptr;
}

// A scene played frame by frame (1/60 s) with its input script, as colorgame
// feeds it: pointer pixels from the top-left of a 720x1280 screen, @NAME at
// the object's screen point.
struct ScriptedScene {
  Engine e;
  colorgame::InputScript script;
  size_t next = 0;
  double now = 0;

  bool Load(const std::string& name, int buildIndex) {
    if (!Project::Current().Load(std::string(CG_SOURCE_DIR) + "/assets/project.json")) return false;
    Project::Current().Apply(e);
    InstallSceneFileLoader(e);
    Screen::SetSize(720, 1280);
    e.System<InputSystem>();
    Random::InitState(7);
    std::string err;
    auto s = colorgame::LoadInputScript(std::string(CG_SOURCE_DIR) + "/assets/scenes/" + name + ".input.txt", &err);
    if (!s) return ADD_FAILURE() << err, false;
    script = *s;
    return static_cast<bool>(e.LoadSceneFileNow("scenes/" + name + ".scene.json", buildIndex));
  }
  void Frame() {
    auto& in = e.System<InputSystem>();
    for (; next < script.events.size() && script.events[next].time <= now; ++next) {
      const auto& ev = script.events[next];
      Vector2 p{ev.x, static_cast<float>(Screen::height()) - ev.y};
      if (!ev.target.empty()) p = colorgame::ScreenPointOf(e, ev.target).value_or(p);
      using K = colorgame::InputEvent::Kind;
      switch (ev.kind) {
        case K::Down: in.QueuePointerDown(p.x, p.y); break;
        case K::Move: in.QueuePointerMove(p.x, p.y); break;
        case K::Up: in.QueuePointerUp(p.x, p.y); break;
        case K::Tap: in.QueuePointerTap(p.x, p.y); break;
        case K::Key: in.QueueKeyPress(ev.key); break;
        case K::KeyDown: in.QueueKeyDown(ev.key); break;
        case K::KeyUp: in.QueueKeyUp(ev.key); break;
        default: break;
      }
    }
    e.Tick(1.0f / 60);
    now += 1.0 / 60;
  }
};

TEST(CharacterInScenes, ThePlayerCarriesTheModelAndItsAnimatorFollowsTheMotion) {
  struct Case {
    const char* scene;
    int buildIndex;
    const char* player;  // the object carrying CharacterAnimation and the model
    double standing;     // seconds: before the script's first input (at 0.5 s)
    double running;
    double airborne;     // -1: the scene never leaves the ground
  };
  // The controls script jumps at 9.5 s, against the crate wall.
  for (Case c : {Case{"runner", 4, "Runner", 0.4, 3, -1}, Case{"controls", 6, "Player", 0.4, 3, 9.75}}) {
    SCOPED_TRACE(c.scene);
    LogCapture log;
    ScriptedScene s;
    ASSERT_TRUE(s.Load(c.scene, c.buildIndex));
    SceneObject* player = s.e.Find(c.player);
    ASSERT_TRUE(player);
    Transform* model = FindBelow(player->transform(), "Character");
    ASSERT_TRUE(model) << "no model instance under " << c.player;
    for (const char* j : kJoints) EXPECT_TRUE(FindBelow(*model, j)) << "no joint " << j;
    auto* feed = player->GetComponent<CharacterAnimation>();
    ASSERT_TRUE(feed);
    s.Frame();
    ASSERT_TRUE(feed->animator) << "CharacterAnimation found no Animator";
    Animator& a = *feed->animator;
    EXPECT_EQ(&a.gameObject(), &model->gameObject());

    struct Check {
      double at;
      int moving;  // -1: either (the jump leaves from against the wall)
      bool grounded;
      const char* state;
    };
    for (Check k : {Check{c.standing, 0, true, "Idle"}, Check{c.running, 1, true, "Run"},
                    Check{c.airborne, -1, false, "Jump"}}) {
      if (k.at < 0) continue;
      while (s.now < k.at) s.Frame();
      SCOPED_TRACE(k.state);
      if (k.moving >= 0) {
        EXPECT_EQ(a.GetBool("moving"), k.moving == 1) << "speed " << feed->speed();
      }
      EXPECT_EQ(a.GetBool("grounded"), k.grounded);
      EXPECT_EQ(a.currentState(), k.state);
    }
    EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
    EXPECT_EQ(log.count(LogLevel::Warning, ""), 0);
  }
}

}  // namespace
