/*
 * Fills path_objs by a depth-first walk over active children and draws it as guide lines; creation
 * walks only when the list is empty, the guide step on every call.
 */
#include "samples/Waypoints/EditorPathScript.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/scene/SceneObject.hpp"

CG_DEFINE_TYPE(EditorPathScript, eng::Behaviour, "EditorPathScript") {
  b.field("rayColor", &EditorPathScript::rayColor);
  b.field("path_objs", &EditorPathScript::path_objs);
}

namespace {
// An inactive child is skipped with its whole subtree, but the starting transform is added without
// that test, so Collect has to drop it again.
void Walk(eng::Transform& t, std::vector<eng::Transform*>& out) {
  out.push_back(&t);
  for (eng::Transform* c : t.children())
    if (c->gameObject().activeSelf()) Walk(*c, out);
}
}  // namespace

void EditorPathScript::OnCreate() {
  // A scene file that stores the list keeps it; otherwise collect as the editor would.
  if (path_objs.empty()) Collect();
}

void EditorPathScript::Collect() {
  theArray.clear();
  Walk(transform(), theArray);
  path_objs.clear();
  for (eng::Transform* t : theArray)
    if (t != &transform()) path_objs.emplace_back(t);
}

void EditorPathScript::OnDrawGuides() {
  Collect();
  // Each waypoint is joined to the one before it, so fewer than two draw nothing.
  for (size_t i = 1; i < path_objs.size(); ++i) {
    if (!path_objs[i - 1] || !path_objs[i]) continue;
    eng::DebugDraw::Line(path_objs[i - 1]->position(), path_objs[i]->position(), rayColor);
    eng::DebugDraw::WireSphere(path_objs[i]->position(), 0.05f, rayColor);
  }
}
