// SceneCue: a scene flag mirrored into an animator bool, and a sound and a
// light haptic through the template's managers when it turns on.
#include "coloring/cues/SceneCue.hpp"

#include <gtest/gtest.h>

#include "core/storage/StorageManager.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/core/storage/DataFolder.hpp"

namespace {

// Builds its objects in code: the mask's active flag is the source, and the marker carries both
// the cue and the animator it drives.
struct SceneCueTest : ::testing::Test {
  // Declared before the engine, so it is constructed first and destroyed last.
  core_test::DataFolder data;
  eng::Engine engine;
  // Initialised from the engine, so it has to stay declared after it.
  eng::RecordingAudioBackend& played = engine.System<eng::AudioSystem>().UseSilent();
  eng::SceneObject* mask = nullptr;
  eng::Animator* anim = nullptr;
  SceneCue* cue = nullptr;

  SceneCueTest() {
    eng::SceneObject* sound = engine.CreateObject("Sound");
    auto* source = sound->AddComponent<eng::AudioSource>();
    auto* sm = sound->AddComponent<SoundManager>();
    sm->MusicSource = source;
    // Registers a clip under the same key that the cue is given below, which is how the test
    // recognises the play by its path.
    sm->SoundEffects.Set(eSounds::Collectible, SoundData{engine.assets().Load<eng::AudioClip>("sounds/sparkle.wav"), 0.6f});
    mask = engine.CreateObject("Mask");
    mask->SetActive(false);
    eng::SceneObject* marker = engine.CreateObject("Marker");
    anim = marker->AddComponent<eng::Animator>();
    anim->parameters.push_back({"Finished", false});
    cue = marker->AddComponent<SceneCue>();
    // The watch field keeps its default here, under which the source's active flag is what counts.
    cue->sources = {eng::Ref<eng::SceneObject>(mask)};
    cue->animator = anim;
    cue->parameter = "Finished";
    cue->sound = static_cast<int>(eSounds::Collectible);
    cue->haptic = true;
  }
};

TEST_F(SceneCueTest, MirrorsTheFlagAndSoundsOnlyWhenItTurnsOn) {
  // Gives the cue a first frame with the flag off, so that the later change is a true rising edge.
  engine.Tick(1.0f / 60);
  EXPECT_FALSE(anim->GetBool("Finished"));
  EXPECT_TRUE(played.plays().empty());
  mask->SetActive(true);
  engine.Tick(1.0f / 60);
  // A second frame with the flag still on, to show that holding it adds no further play.
  engine.Tick(1.0f / 60);
  EXPECT_TRUE(anim->GetBool("Finished"));
  ASSERT_EQ(played.plays().size(), 1u) << "once, on the rising edge";
  EXPECT_EQ(played.plays()[0].path, "sounds/sparkle.wav");
  mask->SetActive(false);
  engine.Tick(1.0f / 60);
  EXPECT_FALSE(anim->GetBool("Finished"));

  // The player's sound switch gates it, as the template does.
  StorageManager::Instance()->SetSoundOn(false);
  // Another rising edge, since the flag went off above. The count staying at 1 covers both the
  // silent falling edge and the muted rise.
  mask->SetActive(true);
  engine.Tick(1.0f / 60);
  EXPECT_EQ(played.plays().size(), 1u);
}

TEST_F(SceneCueTest, WatchesEnabledFlagsAnimatorBoolsAndAnyOfSeveralSources) {
  // A flag that is already on at the first frame is where the scene starts: no sound.
  mask->SetActive(true);
  engine.Tick(1.0f / 60);
  EXPECT_TRUE(played.plays().empty());
  EXPECT_TRUE(anim->GetBool("Finished"));

  auto* coll = mask->AddComponent<eng::CircleCollider2D>();
  // Retargets the live cue from the object's active flag to the enabled flag of the component with
  // this type name.
  cue->watch = "CircleCollider2D";
  cue->invert = true;
  coll->setEnabled(false);
  engine.Tick(1.0f / 60);
  EXPECT_TRUE(anim->GetBool("Finished")) << "inverted: the collider is off";
  coll->setEnabled(true);
  engine.Tick(1.0f / 60);
  EXPECT_FALSE(anim->GetBool("Finished"));

  eng::SceneObject* other = engine.CreateObject("Other");
  auto* otherAnim = other->AddComponent<eng::Animator>();
  otherAnim->parameters.push_back({"CanClose", false});
  // The "bool:" prefix selects an animator parameter by name instead of a component.
  cue->watch = "bool:CanClose";
  cue->invert = false;
  // The mask stays in the list as first source. It has no animator and so contributes nothing,
  // which leaves the result to the second source.
  cue->sources.push_back(eng::Ref<eng::SceneObject>(other));
  engine.Tick(1.0f / 60);
  EXPECT_FALSE(anim->GetBool("Finished"));
  otherAnim->SetBool("CanClose", true);
  engine.Tick(1.0f / 60);
  EXPECT_TRUE(anim->GetBool("Finished")) << "any source counts";
}

}  // namespace
