#pragma once
// Frame time of the current engine (see Engine::Tick).
#include <cstdint>

namespace eng {

struct TimeState {
  float deltaTime = 0;          // scaled; the fixed step inside physics steps
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.3333333f;  // caps the physics catch-up per frame
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;      // real seconds since start
  double fixedTime = 0;
  uint64_t frameCount = 0;
  int targetFrameRate = -1;     // -1: platform default (vsync)
  bool inFixedStep = false;
};

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float s);
  static float timeScale();
  static void setTimeScale(float s);
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static uint64_t frameCount();
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
};

}  // namespace eng
