#pragma once
#include "engine/reflect/EnumNames.hpp"
#include <cstdint>

enum class GameStates : int32_t { Idle = 0, Playing = 1, Paused = 2, GameOver = 3, GameComplete = 4, Reward = 5 };

// Kinds of level block that LevelSetter's BlockReferences maps to templates.
enum class eBlocks : int32_t {
  Normal = 0,
  SmallLeft = 1,
  SmallRight = 2,
  BigLeft = 3,
  BigRight = 4,
  Hill = 5,
  ZCurve = 6,
  UpAndDown = 7,
  Separator = 8,
  End = 9,
};

// Scene files may name the values.
CG_ENUM_NAMES(GameStates, {"Idle", GameStates::Idle}, {"Playing", GameStates::Playing}, {"Paused", GameStates::Paused}, {"GameOver", GameStates::GameOver}, {"GameComplete", GameStates::GameComplete}, {"Reward", GameStates::Reward});
