#pragma once
// Guide graphics for preview mode and debug overlays: lines, wire spheres and
// solid boxes in world space, collected per engine and drawn by the renderer
// over the scene. The list lasts until Clear(); Engine::PreviewFrame clears it
// before it runs the guide steps of each shown frame.
#include <vector>

#include "engine/math/Color.hpp"
#include "engine/math/Vector.hpp"
#include "engine/runtime/Engine.hpp"

namespace eng {

struct DebugShape {
  enum class Kind { Line, WireSphere, Box };
  Kind kind = Kind::Line;
  Vector3 a, b;  // line: ends; sphere: centre, (radius, 0, 0); box: centre, size
  Color color;
};

class DebugDrawSystem : public EngineSystem {
 public:
  std::vector<DebugShape> shapes;
  void OnGuidesBegin(Engine&) override { shapes.clear(); }
};

class DebugDraw {
 public:
  static void Line(Vector3 from, Vector3 to, Color c);
  static void WireSphere(Vector3 centre, float radius, Color c);
  static void Box(Vector3 centre, Vector3 size, Color c);
  static void Clear();
  static const std::vector<DebugShape>& Shapes();
};

}  // namespace eng
