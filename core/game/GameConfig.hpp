/*
 * Declares two settings assets, each a singleton: GameConfig groups two records that hold no
 * fields, and LevelSetter holds a dictionary from block kind to scene object, wrapped in its own
 * type so it can be reflected.
 */
#pragma once
// Places for project settings; no code of the template reads them.
#include "core/SerializedDictionary.hpp"
#include "core/Singleton.hpp"
#include "core/game/GameStates.hpp"

struct GameSettings {
  CG_RECORD(GameSettings)
};
struct CharacterSettings {
  CG_RECORD(CharacterSettings)
};

class GameConfig : public SingletonScriptableObject<GameConfig> {
  CG_OBJECT(GameConfig)
 public:
  GameSettings gameSettings;
  CharacterSettings characterSettings;
};

class BlockReferences : public SerializedDictionary<eBlocks, eng::Ref<eng::SceneObject>> {
  CG_RECORD(BlockReferences)
};

class LevelSetter : public SingletonScriptableObject<LevelSetter> {
  CG_OBJECT(LevelSetter)
 public:
  BlockReferences blockReferences;
};
