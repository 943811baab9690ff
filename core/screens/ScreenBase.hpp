#pragma once
// A full-screen panel shown while the game is in one state.
#include "core/game/GameStates.hpp"
#include "engine/scene/Behaviour.hpp"

class ScreenBase : public eng::Behaviour {
  CG_OBJECT(ScreenBase)
 public:
  GameStates ScreenState = GameStates::Idle;
};
