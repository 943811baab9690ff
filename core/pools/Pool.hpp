#pragma once
// A pool of inactive copies: an object handed out is marked taken, an object
// given back is marked free. Shared by PoolManager and AbstactPoolManager.
#include <functional>
#include <vector>

#include "core/SerializedDictionary.hpp"
#include "core/pools/ePoolItem.hpp"
#include "engine/scene/SceneObject.hpp"

// How a pool makes a new object.
using PoolCreateFunc = std::function<eng::SceneObject*()>;

struct ItemPool {
  CG_RECORD(ItemPool)
  eng::Ref<eng::SceneObject> ItemObject;
  bool Free = true;
};

class ObjectsDict : public SerializedDictionary<eng::Ref<eng::SceneObject>, ItemPool> {
  CG_RECORD(ObjectsDict)
};

class Pool {
  CG_RECORD(Pool)
 public:
  ObjectsDict ObjectsInPool;  // enumerated in the order objects were added
  PoolCreateFunc func;        // not stored: a pool that comes back from data has none

  Pool() = default;
  Pool(PoolCreateFunc inputObject, int size);
  explicit Pool(const std::vector<eng::Ref<eng::SceneObject>>& objectsPool);

  // The first free object, else one new object (the pool grows by one).
  // `i_func` is used only when the pool has no creation function of its own.
  eng::SceneObject* GetFromPool(const PoolCreateFunc& i_func = {});
  void BackToPool(eng::SceneObject* item);
  eng::SceneObject* CreateNewObject(const PoolCreateFunc& i_func = {});
};

class PoolDict : public SerializedDictionary<ePoolItem, Pool> {
  CG_RECORD(PoolDict)
};
