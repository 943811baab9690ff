#pragma once
// The scene's pool manager, driven by a designer table of pool definitions.
// Pools are baked ahead of time (Prebake, stored with the scene) or made on
// first use; all of them hang under one holder object.
#include "engine/reflect/EnumNames.hpp"
#include <cstdint>

#include "core/SerializedDictionary.hpp"
#include "core/Singleton.hpp"
#include "core/pools/Pool.hpp"

struct PoolDefinition {
  CG_RECORD(PoolDefinition)
  eng::Ref<eng::SceneObject> Template;  // an object template
  int32_t Quantity = 0;                 // objects to bake
};

class PoolItemDefinitions : public SerializedDictionary<ePoolItem, PoolDefinition> {
  CG_RECORD(PoolItemDefinitions)
};

class PoolManager : public Singleton<PoolManager> {
  CG_OBJECT(PoolManager)
 public:
  enum class SceneType : int32_t { OnceLoad = 0, DontDestroy = 1 };

  PoolItemDefinitions PoolItems;
  PoolDict AllPools;
  eng::Ref<eng::Transform> m_Holder;
  SceneType TypeLoad = SceneType::OnceLoad;

  // Drops every pool and its objects, then bakes one pool per definition.
  void Prebake();
  // Throws std::invalid_argument when `idGroup` already has a pool.
  void PoolInstaller(const eng::Ref<eng::SceneObject>& i_Template, int size, ePoolItem idGroup);
  // On an id without a pool this installs one and returns null: the object
  // comes with the next call. Throws std::out_of_range for an id without a definition.
  eng::SceneObject* SpawnObject(ePoolItem idGroup);
  void BackToPool(eng::SceneObject* item, ePoolItem idGroup);
  // A deactivated copy of `i_Template` under `rootTransform` (at the scene
  // root when that is null); null, with an error logged, when there is no template.
  static eng::SceneObject* InstantiateObject(const eng::SceneObject* i_Template, eng::SceneObject* rootTransform);

 protected:
  void OnAwakeEvent() override;
};

// Scene files may name the values.
CG_ENUM_NAMES(PoolManager::SceneType, {"OnceLoad", PoolManager::SceneType::OnceLoad}, {"DontDestroy", PoolManager::SceneType::DontDestroy});
