/*
 * Checks that SoundManager turns a sound id into a one-shot on its audio source, by reading the
 * plays that a silent recording backend collects. The fixture tests fill the SoundEffects table in
 * code; the scene tests load it from JSON as parallel key and value lists, including lists that do
 * not pair up and a clip that cannot be read. Whether anything plays also depends on the sound
 * switch in StorageManager, so each test works on its own temporary data folder.
 */
#include "core/sound/SoundManager.hpp"

#include <gtest/gtest.h>

#include "core/storage/StorageManager.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/core/storage/DataFolder.hpp"

namespace {

using Play = eng::RecordingAudioBackend::Play;

class SoundManagerTest : public ::testing::Test {
 protected:
  // Runs after the member initializers below, so the loader and the recording backend are in place
  // before the source is created and the clips are loaded.
  SoundManagerTest() {
    eng::SceneObject* o = engine.CreateObject("Sound");
    source = o->AddComponent<eng::AudioSource>();
    source->volume = 0.5f;
    sounds = o->AddComponent<SoundManager>();
    sounds->MusicSource = source;
    coin = engine.assets().Load<eng::AudioClip>("sounds/coin.wav");
    hit = engine.assets().Load<eng::AudioClip>("sounds/hit.wav");
    sounds->SoundEffects.Set(eSounds::Money, SoundData{coin, 0.3f});
    // No volume given, so this entry keeps SoundData's default, which the first test expects to be
    // 0.5.
    sounds->SoundEffects.Set(eSounds::LeftHit, SoundData{hit});
  }

  // Declared before the engine, so it is created first and destroyed last: the folder still exists
  // while the engine shuts down.
  core_test::DataFolder data;
  eng::Engine engine;
  // The comma expression runs the installer as part of member initialization and stores true; only
  // its place between engine and played matters.
  bool loaderInstalled_ = (eng::InstallSceneFileLoader(engine), true);
  eng::RecordingAudioBackend& played = engine.System<eng::AudioSystem>().UseSilent();
  eng::LogCapture log;
  eng::AudioSource* source = nullptr;
  SoundManager* sounds = nullptr;
  eng::AudioClip* coin = nullptr;
  eng::AudioClip* hit = nullptr;
};

// Reduces each recorded play to path and gain, so that a whole sequence can be compared at once,
// order included.
std::vector<std::pair<std::string, float>> Summary(const std::vector<Play>& plays) {
  std::vector<std::pair<std::string, float>> out;
  for (auto& p : plays) out.push_back({p.path, p.gain});
  return out;
}

}  // namespace

TEST_F(SoundManagerTest, PlaysTheEntrysClipOnceOnTheSourceAtItsVolume) {
  ASSERT_TRUE(coin && hit);
  sounds->PlaySoundFX(eSounds::Money);
  sounds->PlaySoundFX(eSounds::Money);  // one-shots overlap
  sounds->PlaySoundFX(eSounds::LeftHit);
  // The gain is the source's volume times the entry's: 0.5 * 0.3 = 0.15 for the coin and 0.5 * 0.5
  // = 0.25 for the hit. Both coin plays are recorded, so the second request did not replace the
  // first.
  EXPECT_EQ(Summary(played.plays()), (std::vector<std::pair<std::string, float>>{
                                         {"sounds/coin.wav", 0.5f * 0.3f},
                                         {"sounds/coin.wav", 0.5f * 0.3f},
                                         {"sounds/hit.wav", 0.5f * 0.5f}}));  // the default volume
  EXPECT_EQ(source->clip.get(), nullptr);  // the source's own clip is left alone
}

TEST_F(SoundManagerTest, PlaysNothingWhenSwitchedOffOrWithoutAnEntry) {
  // WinSound has no entry in the fixture's table; the request is dropped without an exception.
  sounds->PlaySoundFX(eSounds::WinSound);
  StorageManager::Instance()->SetSoundOn(false);
  sounds->PlaySoundFX(eSounds::Money);
  EXPECT_TRUE(played.plays().empty());
  StorageManager::Instance()->SetSoundOn(true);
  sounds->PlaySoundFX(eSounds::Money);
  // Exactly one play: requests made while the switch was off are not queued up for later.
  EXPECT_EQ(played.plays().size(), 1u);
}

TEST_F(SoundManagerTest, MissingSourceIsASceneDataError) {
  // A missing source throws, while a missing clip further down only logs a warning and plays
  // nothing.
  sounds->MusicSource = nullptr;
  EXPECT_THROW(sounds->PlaySoundFX(eSounds::Money), eng::MissingReferenceError);
  sounds->SoundEffects.Set(eSounds::Shoot, SoundData{});
  sounds->MusicSource = source;
  sounds->PlaySoundFX(eSounds::Shoot);  // an entry without a clip: warned, not played
  EXPECT_EQ(log.count(eng::LogLevel::Warning, "null AudioClip"), 1);
  EXPECT_TRUE(played.plays().empty());
}

// The designer's table comes from scene data as its two lists.
TEST(SoundManagerScene, TableLoadsFromSceneDataAsTwoLists) {
  core_test::DataFolder data;
  const std::string scene = data / "sound.scene.json";
  // Key 6 appears twice. Keys and values pair by index, so 6 first maps to hit.wav and then to
  // win.wav, with 2 mapped to coin.wav in between.
  core_test::DataFolder::Write(scene, R"({"name": "S", "objects": [{"id": 1, "name": "Sound", "components": [
      {"type": "AudioSource", "volume": 1},
      {"type": "SoundManager", "MusicSource": 1, "SoundEffects": {"keyData": [6, 2, 6],
        "valueData": [{"AudioClip": "sounds/hit.wav"}, {"AudioClip": "sounds/coin.wav", "Volume": 0.25},
                      {"AudioClip": "sounds/win.wav", "Volume": 1}]}}]}]})");
  eng::Engine engine;
  eng::InstallSceneFileLoader(engine);
  eng::RecordingAudioBackend& played = engine.System<eng::AudioSystem>().UseSilent();
  ASSERT_TRUE(engine.LoadSceneFileNow(scene));
  SoundManager* sounds = SoundManager::Instance();
  // Three pairs give two entries, because the later value for key 6 replaces the earlier one.
  // WinSound therefore plays win.wav at 1 * 1, and Money plays coin.wav at 1 * 0.25.
  ASSERT_EQ(sounds->SoundEffects.Count(), 2);
  sounds->PlaySoundFX(eSounds::WinSound);
  sounds->PlaySoundFX(eSounds::Money);
  EXPECT_EQ(Summary(played.plays()),
            (std::vector<std::pair<std::string, float>>{{"sounds/win.wav", 1.0f}, {"sounds/coin.wav", 0.25f}}));
}

// A table whose lists do not pair up: the scene still loads, with the entries
// rebuilt before the error, and the log names the component and the list.
TEST(SoundManagerScene, TableWithAValueMissingKeepsItsFirstEntries) {
  core_test::DataFolder data;
  const std::string scene = data / "sound.scene.json";
  // Two keys but one value: key 6 gets hit.wav, and key 2 has nothing at index 1. The extra object
  // and the extra AudioSource move the manager to objects[1].components[2], so the path in the log
  // cannot be right by accident.
  core_test::DataFolder::Write(scene, R"({"name": "S", "objects": [{"name": "Other"}, {"id": 1, "name": "Sound",
      "components": [{"type": "AudioSource"}, {"type": "AudioSource"},
      {"type": "SoundManager", "MusicSource": 1, "SoundEffects": {"keyData": [6, 2],
        "valueData": [{"AudioClip": "sounds/hit.wav"}]}}]}]})");
  eng::Engine engine;
  eng::InstallSceneFileLoader(engine);
  engine.System<eng::AudioSystem>().UseSilent();
  eng::LogCapture log;
  // The load still succeeds; the broken list is reported once and costs only the entries from the
  // failing index on.
  ASSERT_TRUE(engine.LoadSceneFileNow(scene));
  EXPECT_EQ(log.count(eng::LogLevel::Error, "objects[1].components[2].SoundEffects.valueData: Index was out of range"), 1);
  EXPECT_EQ(log.count(eng::LogLevel::Error, "sound.scene.json"), 1);
  SoundManager* sounds = SoundManager::Instance();
  ASSERT_EQ(sounds->SoundEffects.Count(), 1);
  EXPECT_TRUE(sounds->SoundEffects.ContainsKey(static_cast<eSounds>(6)));
}

TEST(SoundManagerScene, AMissingClipIsReportedAtItsField) {
  core_test::DataFolder data;
  const std::string scene = data / "sound.scene.json";
  // Here the lists pair up, but the clip of the second value cannot be read. The leading Pad
  // object again makes the expected indices differ from zero.
  core_test::DataFolder::Write(scene, R"({"objects": [{"name": "Pad"}, {"id": 1, "name": "Sound", "components": [
      {"type": "AudioSource"},
      {"type": "SoundManager", "MusicSource": 1, "SoundEffects": {"keyData": [6, 2],
        "valueData": [{"AudioClip": "sounds/hit.wav"}, {"AudioClip": "sounds/none.wav"}]}}]}]})");
  eng::Engine engine;
  eng::InstallSceneFileLoader(engine);
  engine.System<eng::AudioSystem>().UseSilent();
  eng::LogCapture log;
  // Unlike the unpaired table, an unreadable clip fails the whole load, and the error gives the
  // path down to the single field.
  EXPECT_FALSE(engine.LoadSceneFileNow(scene));
  EXPECT_EQ(log.count(eng::LogLevel::Error, "objects[1].components[1].SoundEffects.valueData[1].AudioClip: cannot read"), 1)
      << (log.lines().empty() ? "" : log.lines().back().text);
}
