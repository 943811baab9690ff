#pragma once
// A UI chest: Chest() (bound to a button) hides the own closed-chest image and
// shows the `open` object and the particle object `parti`.
#include "engine/scene/Behaviour.hpp"

namespace eng {
class SceneObject;
}

class ChestSelect : public eng::Behaviour {
  CG_OBJECT(ChestSelect)
 public:
  eng::Ref<eng::SceneObject> open;
  eng::Ref<eng::SceneObject> parti;

  void Chest();
};
