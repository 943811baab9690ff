#pragma once
// Logs, on its first frame, its position in the space of `path`.
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/SceneObject.hpp"

class RunnerPathLimiter : public eng::Behaviour {
  CG_OBJECT(RunnerPathLimiter)
 public:
  eng::Ref<eng::SceneObject> path;
  void OnFirstFrame() override;
};
