/*
 * Plays keyframe clips on a small object tree and checks the resulting pose, then checks how clip
 * files are loaded. Track and State build clips in code, Make puts them on the root's animator,
 * and Run advances the engine in fixed ticks before the tests read transforms, colour or active
 * flag. Make has to come before Run, since the animator does not exist until then. The last test
 * needs no fixture and reads clips from a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorSystem.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {

// Values lie flat, one group per key: three position keys take nine floats, while a colour key
// takes four and an active key one.
AnimationTrack Track(std::string path, std::string prop, std::vector<float> times, std::vector<float> values,
                     bool relative = false) {
  AnimationTrack t;
  t.path = std::move(path);
  t.property = std::move(prop);
  t.times = std::move(times);
  t.values = std::move(values);
  t.relative = relative;
  return t;
}

AnimatorState State(std::string name, std::vector<AnimationTrack> tracks, float length, bool loop) {
  AnimatorState s;
  s.name = std::move(name);
  s.motion.length = length;
  s.motion.loop = loop;
  s.motion.tracks = std::move(tracks);
  return s;
}

struct AnimatorTest : ::testing::Test {
  Engine e;
  SceneObject* root = e.CreateObject("Root");
  SceneObject* child = e.CreateObject("Wing", &root->transform());
  Animator* anim = nullptr;
  void Make(std::vector<AnimatorState> states, std::vector<AnimatorTransition> transitions = {}) {
    anim = root->AddComponent<Animator>();
    anim->parameters = {AnimatorParameter{"CanClose", false}};
    anim->states = std::move(states);
    anim->transitions = std::move(transitions);
  }
  void Run(float seconds) {
    // Rounding keeps the tick count right where a plain cast could lose one to float error: 0.76 s
    // gives 38 ticks.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 50)); ++i) e.Tick(0.02f);
  }
};

TEST_F(AnimatorTest, RelativeLoopMovesAChildAroundItsStartAndRepeats) {
  child->transform().setLocalPosition({5, 1, 0});
  Make({State("Bob", {Track("Wing", "position", {0, 1, 2}, {0, 0, 0, 0, 0.5f, 0, 0, 0, 0}, true)}, 2, true)});
  Run(1);
  EXPECT_NEAR(child->transform().localPosition().y, 1.5f, 1e-4);
  EXPECT_NEAR(child->transform().localPosition().x, 5, 1e-4);
  Run(1.5f);  // 2.5 s: half way up in the second round
  EXPECT_NEAR(child->transform().localPosition().y, 1.25f, 1e-3);
}

TEST_F(AnimatorTest, BoolParameterSwitchesStateAndAOneShotClipHoldsItsLastKey) {
  child->transform().setLocalPosition({-26, 0, 0});
  Make({State("Open", {}, 1, true),
        State("Close", {Track("Wing", "position", {0, 1.5f}, {-26, 0, 0, -8.2f, 0, 0})}, 1.5f, false)},
       {AnimatorTransition{"", "Close", "CanClose", true}});
  Run(1);
  EXPECT_EQ(anim->currentState(), "Open");
  EXPECT_FLOAT_EQ(child->transform().localPosition().x, -26);
  anim->SetBool("CanClose", true);
  // Half of the 1.5 s clip is 0.75 s, which is no whole number of ticks. One tick moves the child
  // by about 0.24, and the tolerance of 0.3 leaves room for that.
  Run(0.76f);
  EXPECT_EQ(anim->currentState(), "Close");
  EXPECT_NEAR(child->transform().localPosition().x, -26 + 17.8f * 0.5f, 0.3f);
  Run(3);
  EXPECT_FLOAT_EQ(child->transform().localPosition().x, -8.2f);
}

TEST_F(AnimatorTest, SwitchedOffAnimatorLeavesThePoseAlone) {
  Make({State("Spin", {Track("", "rotation", {0, 1}, {0, 0, 0, 0, 0, 90})}, 1, true)});
  anim->setEnabled(false);
  Run(0.5f);
  EXPECT_FLOAT_EQ(root->transform().localEulerAngles().z, 0);
  anim->setEnabled(true);
  // Time spent switched off does not count: half a second of a one-second turn to 90 degrees gives
  // 45, where a full second would have reached the end of the loop.
  Run(0.5f);
  EXPECT_NEAR(root->transform().localEulerAngles().z, 45, 0.5f);
}

TEST_F(AnimatorTest, ColourAndActiveTracks) {
  auto* sr = child->AddComponent<SpriteRenderer>();
  Make({State("Blink", {Track("Wing", "color", {0, 1}, {1, 1, 1, 1, 1, 0, 0, 0}),
                        Track("Wing", "active", {0, 0.5f}, {1, 0})},
              1, false)});
  // At 0.4 s green has fallen from 1 to 0.6, and the child is still on because the second active
  // key comes at 0.5 s.
  Run(0.4f);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_NEAR(sr->color.g, 0.6f, 0.03f);
  Run(0.2f);
  EXPECT_FALSE(child->activeSelf());
}

TEST_F(AnimatorTest, BrokenTracksAreReportedOnceAndTheRestPlays) {
  LogCapture log;
  // The third track has two keys of three floats, hence the six values in the message, but
  // supplies two. Fifty ticks must yield one error per bad track, while the last track still
  // scales the root to 3.
  Make({State("S", {Track("Missing", "position", {0}, {0, 0, 0}), Track("Wing", "wobble", {0}, {1}),
                    Track("Wing", "scale", {0, 1}, {1, 1}), Track("", "scale", {0, 1}, {1, 1, 1, 3, 3, 3})},
              1, false)});
  Run(1);
  EXPECT_EQ(log.count(LogLevel::Error, "no child 'Missing'"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "unknown property 'wobble'"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "expected 6 values"), 1);
  EXPECT_FLOAT_EQ(root->transform().localScale().x, 3);
}

TEST(AnimationClipAsset, LoadsFromFileAndRejectsBadTracksByName) {
  auto dir = std::filesystem::temp_directory_path() / "cg_anim_clip_test";
  std::filesystem::create_directories(dir);
  // The temporary streams close at the end of their statements, so both files are fully written
  // before Load opens them.
  std::ofstream(dir / "ok.anim.json") << R"({"length": 2, "loop": false, "tracks": [
      {"path": "", "property": "scale", "times": [0, 2], "values": [1,1,1, 2,2,2]}]})";
  std::ofstream(dir / "bad.anim.json") << R"({"tracks": [{"property": "position", "times": [1, 0], "values": [0,0,0, 1,1,1]}]})";
  Engine e;
  e.assets().setRoot(dir.string());
  auto* clip = e.assets().Load<AnimationClip>("ok.anim.json");
  ASSERT_TRUE(clip);
  EXPECT_FALSE(clip->data.loop);
  ASSERT_EQ(clip->data.tracks.size(), 1u);
  LogCapture log;
  EXPECT_EQ(e.assets().Load<AnimationClip>("bad.anim.json"), nullptr);
  EXPECT_TRUE(log.contains("tracks[0]: key times are not ascending"));
  std::filesystem::remove_all(dir);
}

}  // namespace
