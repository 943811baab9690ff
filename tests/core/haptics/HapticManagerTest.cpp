/*
 * Plays haptic kinds through HapticManager against a recording device and checks which calls reach
 * it. The on/off switch lives in StorageManager, so one test turns it off there and another flips
 * it through a TogVib button, then reads back the stored value and the sprite. Every test starts
 * from the fixture's own data folder and engine.
 */
#include "core/haptics/HapticManager.hpp"

#include <gtest/gtest.h>

#include "core/haptics/TogVib.hpp"
#include "core/storage/StorageManager.hpp"
#include "engine/platform/haptics/HapticsDevice.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/core/storage/DataFolder.hpp"

using eng::HapticKind;

namespace {

class HapticManagerTest : public ::testing::Test {
 protected:
  // Declared before the engine, so the data folder is in place when the engine starts and is still
  // there while the engine shuts down.
  core_test::DataFolder data;
  eng::Engine engine;
  eng::RecordingHapticsDevice& device = eng::Haptics::UseRecorder();
  eng::LogCapture log;
};

}  // namespace

TEST_F(HapticManagerTest, EachKindMakesItsOneDeviceCall) {
  const std::pair<HapticFeedback, HapticKind> kinds[] = {
      {HapticFeedback::Selection, HapticKind::Selection},       {HapticFeedback::Success, HapticKind::Success},
      {HapticFeedback::Warning, HapticKind::Warning},           {HapticFeedback::Failure, HapticKind::Failure},
      {HapticFeedback::LightImpact, HapticKind::LightImpact},   {HapticFeedback::MediumImpact, HapticKind::MediumImpact},
      {HapticFeedback::HeavyImpact, HapticKind::HeavyImpact},
  };
  for (auto [feedback, kind] : kinds) {
    // Emptied for each kind, so that comparing with a one-element list proves exactly one call and
    // not merely a matching last one.
    device.Clear();
    HapticManager::Haptic(feedback);
    EXPECT_EQ(device.calls(), std::vector<HapticKind>{kind}) << eng::HapticKindName(kind);
    EXPECT_EQ(log.count(eng::LogLevel::Info, std::string("Haptics: ") + eng::HapticKindName(kind)), 1);
  }
  device.Clear();
  // Values that match none of the kinds above must be ignored without reaching the device.
  HapticManager::Haptic(static_cast<HapticFeedback>(7));
  HapticManager::Haptic(static_cast<HapticFeedback>(-1));
  EXPECT_TRUE(device.calls().empty());
}

TEST_F(HapticManagerTest, SwitchedOffMakesNoCall) {
  StorageManager::Instance()->SetHapticsOn(false);
  HapticManager::Haptic(HapticFeedback::HeavyImpact);
  EXPECT_TRUE(device.calls().empty());
}

TEST_F(HapticManagerTest, TogVibFlipsTheStoredSwitchAndItsSprite) {
  auto* on = engine.assets().Add(std::make_unique<eng::Sprite>());
  auto* off = engine.assets().Add(std::make_unique<eng::Sprite>());
  eng::SceneObject* o = engine.CreateObject("Vib");
  // Stays inactive while it is assembled, so TogVib is not enabled before its references are
  // filled in below.
  o->SetActive(false);
  auto* image = o->AddComponent<eng::Image>();
  auto* button = o->AddComponent<eng::Button>();
  auto* tog = o->AddComponent<TogVib>();
  // Designer references, set the way a scene file sets them.
  eng::ReadContext rc;
  for (auto [field, target] : {std::pair<const char*, eng::Object*>{"m_ButtonSprite", image},
                               {"m_Button", button}, {"m_OnSprite", on}, {"m_OffSprite", off}}) {
    // Each pass points id 1 at the next target and then reads the JSON number 1 into the field, so
    // the reader resolves it to that object.
    rc.idToObject[1] = target;
    TogVib::StaticType().findField(field)->read(tog, eng::Json(1), rc);
  }
  int otherClicks = 0;
  struct Other {
    int* n;
    void Click() { ++*n; }
  } other{&otherClicks};
  button->onClick.Add(&other, &Other::Click);

  o->SetActive(true);  // enabling shows the stored state
  EXPECT_EQ(image->sprite.get(), on);
  button->Press();
  EXPECT_FALSE(StorageManager::Instance()->HapticsOn());
  // The fallback 9 is neither 0 nor 1, so getting 0 proves that the key was really written.
  EXPECT_EQ(eng::Preferences::GetInt("_HapticsOn", 9), 0);
  EXPECT_EQ(image->sprite.get(), off);
  button->Press();
  EXPECT_TRUE(StorageManager::Instance()->HapticsOn());
  EXPECT_EQ(eng::Preferences::GetInt("_HapticsOn", 9), 1);
  EXPECT_EQ(image->sprite.get(), on);

  o->SetActive(false);  // disabling takes only TogVib's listener away
  // The one left is Other's. If TogVib's listener stayed, enabling again would add a second one,
  // and the two flips per press would cancel out.
  EXPECT_EQ(button->onClick.count(), 1u);
  o->SetActive(true);
  button->Press();  // one listener again, so one flip
  EXPECT_FALSE(StorageManager::Instance()->HapticsOn());
  // Two presses before the disabling and one after it: the other listener was never lost.
  EXPECT_EQ(otherClicks, 3);
}
