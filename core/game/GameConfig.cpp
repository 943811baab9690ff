/*
 * Registers the settings types with the reflection system under fixed names; the two empty records
 * list no fields, while the assets expose their records and BlockReferences goes through
 * ReflectLists.
 */
#include "core/game/GameConfig.hpp"

#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(GameSettings, void, "GameSettings") {}
CG_DEFINE_TYPE(CharacterSettings, void, "CharacterSettings") {}
CG_DEFINE_TYPE(GameConfig, eng::SettingsAsset, "GameConfig") {
  b.field("GameSettings", &GameConfig::gameSettings);
  b.field("CharacterSettings", &GameConfig::characterSettings);
}
CG_DEFINE_TYPE(BlockReferences, void, "BlockReferences") { ReflectLists(b); }
CG_DEFINE_TYPE(LevelSetter, eng::SettingsAsset, "LevelSetter") {
  b.field("BlockReferences", &LevelSetter::blockReferences);
}
