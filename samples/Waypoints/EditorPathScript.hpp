#pragma once
// The waypoint list of a "Path" object: its active descendants, depth first.
// `OnDrawGuides` (the editor's guide step, run only by preview mode) refills the list
// and draws the open chain of lines with a small sphere at each waypoint but
// the first. Without an editor the list is collected when the object is created.
#include <vector>

#include "engine/math/Color.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"

class EditorPathScript : public eng::Behaviour {
  CG_OBJECT(EditorPathScript)
 public:
  eng::Color rayColor{1, 1, 1, 1};
  std::vector<eng::Ref<eng::Transform>> path_objs;
  std::vector<eng::Transform*> theArray;

  // Collects path_objs as the guide step does, without drawing.
  void Collect();
  void OnDrawGuides() override;
  void OnCreate() override;
};
