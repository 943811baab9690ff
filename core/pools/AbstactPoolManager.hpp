#pragma once
// A static pool registry for game code that brings its own objects or
// creation function. `T` only names the registry: one registry per T.
#include <vector>

#include "core/pools/Pool.hpp"

template <class T>
class AbstactPoolManager {
 public:
  inline static PoolDict AllPools;

  // Throws std::invalid_argument when `idGroup` already has a pool.
  static void PoolInstaller(ePoolItem idGroup, const std::vector<eng::Ref<eng::SceneObject>>& objectsForPool) {
    AllPools.Add(idGroup, Pool(objectsForPool));
  }

  // The object is handed out as it is: not activated.
  static eng::SceneObject* GetFromPool(ePoolItem idGroup, const T& /*itemForPool*/,
                                       const PoolCreateFunc& createObjectFunc) {
    if (!AllPools.ContainsKey(idGroup)) AllPools.Add(idGroup, Pool(createObjectFunc, 1));
    return AllPools.at(idGroup).GetFromPool(createObjectFunc);
  }

  // Marks the object free; it is not deactivated.
  static void BackToPool(ePoolItem idGroup, eng::SceneObject* item) {
    if (AllPools.ContainsKey(idGroup)) AllPools.at(idGroup).BackToPool(item);
  }
};
