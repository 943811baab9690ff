/*
 * Tracks objects in a dictionary keyed by the object, with a Free flag beside each. Taking an
 * object flips the flag and giving it back restores it; activation is left to the caller. When
 * nothing is free the pool grows and does not shrink again here.
 */
#include "core/pools/Pool.hpp"

#include <stdexcept>

#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(ItemPool, void, "ItemPool") {
  b.field("ItemObject", &ItemPool::ItemObject);
  b.field("Free", &ItemPool::Free);
}
CG_DEFINE_TYPE(ObjectsDict, void, "ObjectsDict") { ReflectLists(b); }
CG_DEFINE_TYPE(Pool, void, "Pool") { b.field("ObjectsInPool", &Pool::ObjectsInPool); }
CG_DEFINE_TYPE(PoolDict, void, "PoolDict") { ReflectLists(b); }

// Needs a creation function when size is above zero; zero or less makes an empty pool that fills
// on demand.
Pool::Pool(PoolCreateFunc inputObject, int size) : func(std::move(inputObject)) {
  for (int i = 0; i < size; ++i) CreateNewObject();
}

// Adopts existing objects, all free. Such a pool has no creation function, so it can grow only if
// GetFromPool is given one.
Pool::Pool(const std::vector<eng::Ref<eng::SceneObject>>& objectsPool) {
  for (const auto& o : objectsPool) {
    if (!o) throw std::invalid_argument("Pool: the object list holds a missing object");
    ObjectsInPool.Add(o, ItemPool{o, true});
  }
}

eng::SceneObject* Pool::GetFromPool(const PoolCreateFunc& i_func) {
  for (auto& [object, record] : ObjectsInPool) {
    // An object destroyed behind the pool's back is never handed out.
    if (record.Free && object) {
      record.Free = false;
      return object.get();
    }
  }
  // Reached after the loop, so the dictionary is not changed while it is being walked. The new
  // object is entered as free and must be marked taken before it leaves.
  eng::SceneObject* made = CreateNewObject(i_func);
  ObjectsInPool.at(made).Free = false;
  return made;
}

void Pool::BackToPool(eng::SceneObject* item) {
  // Null and objects of other pools are ignored.
  if (item && ObjectsInPool.ContainsKey(item)) ObjectsInPool.at(item).Free = true;
}

eng::SceneObject* Pool::CreateNewObject(const PoolCreateFunc& i_func) {
  const PoolCreateFunc& make = func ? func : i_func;
  if (!make) throw std::logic_error("Pool: no creation function to make a new object");
  eng::SceneObject* made = make();
  if (!made) throw std::runtime_error("Pool: the creation function made no object");
  ObjectsInPool.Add(made, ItemPool{made, true});
  return made;
}
