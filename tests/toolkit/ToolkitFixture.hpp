#pragma once
// A fresh engine per test, ticked at a frame time that divides a second
// exactly, so progress values are exact.
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

namespace toolkit_test {

class ToolkitTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.25f;

  // One frame first: a call made between frames then sees the frame time of
  // the frame it belongs to, as a call from a behaviour's hook does.
  ToolkitTest() { engine.Tick(kDt); }

  eng::SceneObject& Make(const std::string& name = "Target") { return *engine.CreateObject(name); }

  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) engine.Tick(dt);
  }

  eng::LogCapture log;
  eng::Engine engine;
};

}  // namespace toolkit_test
