/*
 * Reads and sets the clock values of the current engine, which is looked up again on each call, so
 * nothing is cached here.
 */
#include "engine/runtime/Time.hpp"

#include "engine/runtime/Engine.hpp"

namespace eng {

static TimeState& T() { return Engine::Current().time(); }

// Inside a physics step the fixed step replaces the frame's, matching the switch to fixedTime in
// time().
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::setFixedDeltaTime(float s) {
  // Zero or a negative step is ignored and the previous one stays.
  if (s > 0) T().fixedDeltaTime = s;
}
float Time::timeScale() { return T().timeScale; }
void Time::setTimeScale(float s) { T().timeScale = s < 0 ? 0 : s; }
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().unscaledTime); }
uint64_t Time::frameCount() { return T().frameCount; }
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { T().targetFrameRate = fps; }

}  // namespace eng
