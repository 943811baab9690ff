/*
 * Appends guide shapes to the list in the current engine's DebugDrawSystem, so each engine has its
 * own; Shapes() returns a reference to that list, which later draws and Clear() change.
 */
#include "engine/render/DebugDraw.hpp"

namespace eng {

namespace {
std::vector<DebugShape>& List() { return Engine::Current().System<DebugDrawSystem>().shapes; }
}  // namespace

void DebugDraw::Line(Vector3 from, Vector3 to, Color c) { List().push_back({DebugShape::Kind::Line, from, to, c}); }
void DebugDraw::WireSphere(Vector3 centre, float radius, Color c) {
  List().push_back({DebugShape::Kind::WireSphere, centre, {radius, 0, 0}, c});
}
void DebugDraw::Box(Vector3 centre, Vector3 size, Color c) {
  List().push_back({DebugShape::Kind::Box, centre, size, c});
}
void DebugDraw::Clear() { List().clear(); }
const std::vector<DebugShape>& DebugDraw::Shapes() { return List(); }

}  // namespace eng
