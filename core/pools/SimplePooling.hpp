#pragma once
// A self-contained pool of one template that treats "inactive" as "free".
#include <vector>

#include "engine/scene/SceneObject.hpp"

class SimplePooling : public eng::Behaviour {
  CG_OBJECT(SimplePooling)
 public:
  eng::Ref<eng::SceneObject> template_;  // stored as "template"
  std::vector<eng::Ref<eng::SceneObject>> Pool;

  // Every enable adds another 100 objects.
  void OnEnabled() override;

  void PoolInstaller(int size);
  // Null, with an error logged, when the template contains this pool
  // (cloning it would never end).
  eng::SceneObject* InstantiateObject();
  // The first inactive object, activated; a new one when all are out (null as above).
  eng::SceneObject* Spawn();
  void BackToPool(eng::SceneObject* obj);
};
